#!/usr/bin/env bash
# Installs what building and testing Varnock needs on Debian. Safe to run again:
# it does nothing when every package is already there.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev googletest libbenchmark-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 xvfb xauth x11-utils xdotool openbox x11-apps imagemagick
  libcpp-httplib-dev libhiredis-dev libboost-dev libsystemd-dev debhelper strace systemd redis-server nginx wrk nodejs fonts-wqy-microhei clang-format nsis procps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The 32-bit wine that runs the win32 tree's tests (cached; nothing to do once it is there):
# native wine32 where the kernel runs 32-bit code, else an emulated one, which alone needs qemu.
"$(dirname "${BASH_SOURCE[0]}")/run32/setup.sh"
