#!/usr/bin/env bash
# Prepares the 32-bit wine that runs the win32 tree's programs (called by scripts/setup.sh).
# Safe to run again: it does nothing once its cache folder is complete.
#
# Where the kernel executes 32-bit code, that is Debian's wine32:i386, installed system-wide with
# the 32-bit GStreamer plugins that play its music. Where it does not ("Exec format error"), or
# when VARNOCK_RUN32_EMULATED=1 asks for it, wine32 runs under user-mode emulation:
#  - wine32:i386 and its dependencies, the same version as wine64, are downloaded with a private
#    apt state and unpacked into a private sysroot; the host's dpkg is never touched (a system-wide
#    wine32 would make /usr/bin/wine pick a loader this kernel cannot run);
#  - only the 32-bit loader runs under qemu-i386-static; wine64, wineserver64 and wine's system
#    processes run natively (a 32-bit process in a 64-bit prefix, wine's classic wow64);
#  - wine starts each 32-bit process as "<dir>/wine-preloader <dir>/wine ARGS"; a script of that
#    name runs qemu instead, and a copy of wine64 sits in <dir>, where wine looks for it;
#  - noreplace32.c, preloaded into the emulated loader, mends qemu's MAP_FIXED_NOREPLACE.
# The result, under $VARNOCK_CACHE (default ~/.cache/varnock):
#   run32-<wine version>-<shim hash>/sysroot   the emulated wine32 (with bin/wine32 inside)
#   wine-template-run32-<form>-v1              a template prefix whose syswow64 is filled
# scripts/run32/wine32 runs a program with it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/paths.sh"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "run32: installing ${missing[*]}"
  # Another installation may hold dpkg's lock for a while: wait for it rather than fail.
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}

native_wine32() {
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  # Recommended by wine32 but named here, as recommendations are not installed: without them
  # the 32-bit media player opens no MP3.
  install_missing wine32:i386 gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386
}

emulated_sysroot() {
  # Only the emulated form needs qemu.
  install_missing qemu-user-static gcc
  [ -f "$RUN32_DIR/ready" ] && return 0
  local started=$SECONDS version
  version=$(dpkg-query -W -f='${Version}' wine64)
  echo "run32: unpacking wine32 $version into $RUN32_DIR (once)"
  # Sysroots of another wine version or shim are of no further use.
  local old
  for old in "$RUN32_CACHE"/run32-*/; do
    [ "${old%/}" = "$RUN32_DIR" ] || rm -rf "$old"
  done
  local apt="$RUN32_CACHE/apt" sysroot="$RUN32_DIR/sysroot.tmp"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/status"
  # An apt that believes it runs on an empty i386 system, with its own lists and cache.
  local private=(-o Dir::State::Lists="$apt/lists" -o Dir::State::status="$apt/status"
    -o Dir::Cache="$apt/cache" -o APT::Architecture=i386 -o APT::Architectures::=i386
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null
    -o APT::Sandbox::User="$(id -un)")
  if ! ls "$apt"/cache/archives/wine32_"${version//:/%3a}"_i386.deb >/dev/null 2>&1; then
    apt-get "${private[@]}" -qq update
  fi
  apt-get "${private[@]}" -qq --download-only -y --no-install-recommends \
    install "wine32=$version" "libwine=$version" >/dev/null

  rm -rf "$sysroot"
  mkdir -p "$sysroot"
  local deb
  for deb in "$apt"/cache/archives/*_i386.deb; do
    # Fonts and their configuration come from the host (qemu falls back to host paths).
    case ${deb##*/} in fontconfig-config_*) continue ;; esac
    dpkg-deb -x "$deb" "$sysroot"
  done
  [ -x "$sysroot/usr/lib/wine/wine" ] || { echo "run32: wine32 did not unpack" >&2; return 1; }

  # What libwine's install script does: zlib1.dll from libz-mingw-w64, marked as a wine builtin
  # (the 32-bit user32 will not load without it).
  local zlib="$RUN32_DIR/zlib" arch windows dll
  rm -rf "$zlib"
  dpkg-deb -x "$(ls "$apt"/cache/archives/libz-mingw-w64_*_all.deb | tail -n 1)" "$zlib"
  for arch in i686 x86_64; do
    windows=i386-windows
    [ $arch = x86_64 ] && windows=x86_64-windows
    dll="$sysroot/usr/lib/i386-linux-gnu/wine/$windows/zlib1.dll"
    mkdir -p "${dll%/*}"
    { head -c 64 "$zlib/usr/$arch-w64-mingw32/lib/zlib1.dll"
      printf 'Wine builtin DLL\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
      tail -c +97 "$zlib/usr/$arch-w64-mingw32/lib/zlib1.dll"; } >"$dll"
  done
  rm -rf "$zlib"
  echo 'include /etc/ld.so.conf.d/*.conf' >"$sysroot/etc/ld.so.conf"
  ldconfig -r "$sysroot"

  # wine64 beside the 32-bit loader, finding the host's 64-bit wine libraries.
  cp /usr/lib/wine/wine64 "$sysroot/usr/lib/wine/wine64"
  mkdir -p "$sysroot/usr/lib/x86_64-linux-gnu"
  ln -sfn /usr/lib/x86_64-linux-gnu/wine "$sysroot/usr/lib/x86_64-linux-gnu/wine"

  gcc -m32 -O2 -fPIC -ffreestanding -fno-stack-protector -nostdlib -shared \
    -o "$sysroot/noreplace32.so" "$here/noreplace32.c"
  # The final sysroot path is written into the preloader, so it is made in place before the move.
  cat >"$sysroot/usr/lib/wine/wine-preloader" <<SCRIPT
#!/bin/sh
# wine runs "<dir>/wine-preloader <dir>/wine ARGS" for each 32-bit process: run it emulated.
loader="\$1"
shift
WINELOADERNOEXEC=1 exec qemu-i386-static -E LD_PRELOAD=$RUN32_SYSROOT/noreplace32.so \\
  -L $RUN32_SYSROOT "\$loader" "\$@"
SCRIPT
  chmod +x "$sysroot/usr/lib/wine/wine-preloader"
  rm -rf "$RUN32_SYSROOT"
  mv "$sysroot" "$RUN32_SYSROOT"
  touch "$RUN32_DIR/ready"
  echo "run32: sysroot ready in $((SECONDS - started)) s"
}

# The template prefix of the win32 tests: made like the win64 one (scripts/wine-session.sh), by
# the wine64 that sits beside the 32-bit loader, so that syswow64 is filled through wine32.
template_prefix() {
  [ -f "$RUN32_TEMPLATE_DIR/ready" ] && return 0
  local started=$SECONDS
  (
    . "$here/../wine-session.sh"
    WINE_TEMPLATE_DIR=$RUN32_TEMPLATE_DIR
    WINE=$(run32_wine64)
    _wine_template
    export HOME="$RUN32_TEMPLATE_DIR/home" WINEPREFIX="$RUN32_TEMPLATE_DIR/prefix"
    unset DISPLAY
    if [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
      "$WINE" wineboot -u >/dev/null 2>&1 || true
      "$WINESERVER" -w
    fi
    [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] || {
      echo "run32: the template prefix has no 32-bit system files" >&2
      rm -f "$RUN32_TEMPLATE_DIR/ready"
      exit 1
    }
  )
  echo "run32: template prefix ready in $((SECONDS - started)) s"
}

mkdir -p "$RUN32_CACHE"
exec 9>"$RUN32_CACHE/run32.lock"
flock 9
if [ "$RUN32_MODE" = native ]; then
  native_wine32
else
  emulated_sysroot
fi
template_prefix
