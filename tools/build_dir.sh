# What the scripts ask of a build folder they are given or keep, sourced
# from the top of the checkout after tools/usage.sh:
#   quillar_host_check DIR HOST
# says, in one line, when DIR was configured for another host than HOST (the
# script then configures it for HOST, -DQUILLAR_HOST=HOST); the Windows and
# browser builds have toolchains of their own, so a folder of one of them
# cannot be made the other's or a Linux one (nor a Linux one theirs) and is
# refused (status 2) before anything is built.
quillar_host_check() {
  local dir=$1 want=$2 cache=$1/CMakeCache.txt host
  [ -f "$cache" ] || return 0
  host=$(sed -n 's/^QUILLAR_HOST:STRING=//p' "$cache")
  [ -n "$host" ] && [ "$host" != "$want" ] || return 0
  case $host:$want in
    win32:*|web:*|*:win32|*:web) usage_fail "$dir is a build for the $host host, not $want: give another folder" ;;
  esac
  echo "$usage_name: $dir was configured for the $host host; configuring it for $want"
}
