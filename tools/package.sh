#!/usr/bin/env bash
# Builds what players install: the Debian package of the Linux desktop game
# (a release build with Debian's hardening flags, packed by cpack) and the
# Windows zip (QUILLAR.exe from the mingw-w64 cross build and README.txt),
# then prints their paths and sizes.
#   tools/package.sh [--linux-build DIR] [--windows-build DIR] [--out DIR]
# The build folders default to build/package/linux and build/package/windows,
# the packages land in build/package (or --out DIR).
# The command line is read before anything is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/usage.sh tools/package.sh
linux_build=build/package/linux
windows_build=build/package/windows
out=build/package
given=" "
while [ $# -gt 0 ]; do
  case "$1" in
    --linux-build|--windows-build|--out)
      case $given in *" $1 "*) usage_fail "$1 given twice" ;; esac
      given="$given$1 "
      [ $# -ge 2 ] && [ -n "$2" ] || usage_fail "$1 needs a folder"
      case "$1" in
        --linux-build) linux_build=$2 ;;
        --windows-build) windows_build=$2 ;;
        *) out=$2 ;;
      esac
      shift 2 ;;
    --help)
      cat <<'HELP'
usage: tools/package.sh [--linux-build DIR] [--windows-build DIR] [--out DIR]

Builds what players install: the Debian package of the Linux desktop game and
the Windows zip (QUILLAR.exe and README.txt), then prints their paths and
sizes. Installs the Debian packages it needs first (the build packages of
tools/deps.sh, dpkg-dev, file, zip and the mingw-w64 cross compiler), with
sudo when not run as root.

Options:
  --linux-build DIR    the Linux build folder (default build/package/linux)
  --windows-build DIR  the Windows build folder (default build/package/windows)
  --out DIR            where the packages go (default build/package)
  --help               show this help and exit
HELP
      exit 0 ;;
    *) usage_option "$1" ;;
  esac
done

# The game's package needs the desktop host, the zip the Windows one.
. tools/build_dir.sh
quillar_host_check "$linux_build" sdl
quillar_host_check "$windows_build" win32
. tools/deps.sh

# shellcheck disable=SC2086
quillar_install $QUILLAR_BUILD_PKGS dpkg-dev file zip \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
jobs=$(nproc)
mkdir -p "$out"
# Absolute from here on: the zip is made from inside a scratch folder.
out=$(cd "$out" && pwd)

# Linux: the flags Debian builds its packages with (stack protector, fortified
# calls, full RELRO, bind-now); none of them changes arithmetic.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DQUILLAR_HOST=sdl -DQUILLAR_TESTS=OFF -DQUILLAR_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$linux_build" -j"$jobs" --target quillar
rm -rf "$linux_build/dist"
(cd "$linux_build" && cpack -G DEB >/dev/null)
deb=$(ls "$linux_build"/dist/quillar_*.deb)
cp "$deb" "$out/"
deb=$out/$(basename "$deb")
version=$("$linux_build/game/quillar" --version | sed -n 's/^quillar //p')

# Windows: the one self-contained executable and a short text for players,
# with the line ends Windows' own editors expect.
cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$windows_build" -j"$jobs" --target quillar
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$windows_build/QUILLAR.exe" "$stage/"
sed -e "s/@PROJECT_VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt > "$stage/README.txt"
zipfile=$out/quillar-$version-windows-x86_64.zip
rm -f "$zipfile"
(cd "$stage" && zip -q -9 -X "$zipfile" QUILLAR.exe README.txt)

printf '%s\t%s bytes\n' "$deb" "$(stat -c %s "$deb")" "$zipfile" "$(stat -c %s "$zipfile")"
