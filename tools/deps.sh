# Installs the Debian packages a task needs, when any is missing.
# Sourced by tools/play.sh and tools/test.sh.

QUILLAR_BUILD_PKGS="cmake make g++ pkg-config libsdl2-dev libpng-dev libsndfile1-dev libfftw3-dev libcli11-dev \
  zlib1g-dev libavcodec-dev libavformat-dev libavutil-dev libgif-dev"
QUILLAR_PLAY_PKGS="$QUILLAR_BUILD_PKGS"
QUILLAR_TEST_PKGS="$QUILLAR_BUILD_PKGS libx11-dev libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth xdotool openbox x11-apps x11-utils xserver-xorg-core xserver-xorg-video-dummy imagemagick sox time \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 \
  clang-14 libclang-rt-14-dev clang-format \
  dpkg-dev file zip unzip lintian appstream desktop-file-utils man-db \
  emscripten node-acorn chromium ffmpeg"

quillar_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    # A minimal Debian has no sudo: say what root must run instead.
    if ! command -v sudo >/dev/null; then
      echo "${0##*/}: these Debian packages are missing and installing them needs root, but" \
        "this is not root and sudo is not installed; as root, run:" >&2
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
