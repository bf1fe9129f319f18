#!/usr/bin/env bash
# Builds and runs Varnock under wine, with the program's service on 127.0.0.1.
# With a working $DISPLAY the program appears there; without one it runs on a virtual
# display, screenshots of what it shows are saved, and their paths are printed.
# Installs what it needs first.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" || exit 1
jobs=$(nproc)

# The shipped program is the 32-bit build. Where the kernel cannot execute 32-bit code (wine32
# needs it), the 64-bit build of the same sources runs instead.
if /lib/ld-linux.so.2 --version >/dev/null 2>&1 && [ -x /usr/lib/wine/wine ]; then
  tree=win32; wine_program=/usr/lib/wine/wine
else
  tree=win64; wine_program=/usr/lib/wine/wine64
fi

cmake --preset native >/dev/null && cmake --build --preset native -j "$jobs" --target varnock-service varnock-atlas-site || exit 1
cmake --preset "$tree" -DVARNOCK_NATIVE_BUILD_DIR="$root/build/native" >/dev/null \
  && cmake --build --preset "$tree" -j "$jobs" --target Varnock || exit 1

release="$root/build/$tree/release"
[ -x "$release/Varnock.exe" ] || { echo "run: $release/Varnock.exe was not built"; exit 1; }

interactive=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  interactive=1
  export VARNOCK_USE_DISPLAY=1
fi

. "$root/scripts/wine-session.sh"
run_dir="$root/build/runs/run-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run_dir/screens"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wine_session_stop
}
trap cleanup EXIT

# The program calls the service at the port its tree was configured with.
VARNOCK_SERVICE_PORT=$(sed -n 's/^VARNOCK_SERVICE_PORT=//p' "$root/build/$tree/ports.env")
service="$root/build/native/service/varnock-service"
if [ -x "$service" ]; then
  "$service" --port "$VARNOCK_SERVICE_PORT" --content "$root/service/content" >"$run_dir/service.log" 2>&1 &
  pids+=($!)
fi

# The demo atlas site, at the port the program's atlas downloader searches. Its sample atlases
# are written once into the native tree and kept.
VARNOCK_ATLAS_PORT=$(sed -n 's/^VARNOCK_ATLAS_PORT=//p' "$root/build/$tree/ports.env")
atlas_site="$root/build/native/atlas-site/varnock-atlas-site"
if [ -x "$atlas_site" ]; then
  "$atlas_site" --port "$VARNOCK_ATLAS_PORT" --data "$root/build/native/atlas-site/data" >"$run_dir/atlas-site.log" 2>&1 &
  pids+=($!)
  echo "run: demo atlas site on http://127.0.0.1:$VARNOCK_ATLAS_PORT (try searching 16G101)"
fi

wine_session_start "$run_dir"
cd "$release"
if [ -n "$interactive" ]; then
  echo "run: Varnock.exe on $DISPLAY (close it, or choose 退出 in its tray menu, to end)"
  "$wine_program" ./Varnock.exe
  exit 0
fi

"$wine_program" ./Varnock.exe &
program=$!
pids+=($program)
shoot() {
  local file="$run_dir/screens/$1.png"
  import -display "$DISPLAY" -window root "$file" 2>/dev/null && echo "  $file"
}
echo "run: no display; Varnock.exe runs on a virtual one ($DISPLAY). Screenshots:"
# Waits for the program's first window; the launcher paints itself before its connection test.
timeout 60 xdotool search --sync --onlyvisible --class "varnock.exe" >/dev/null 2>&1 \
  || echo "run: no window of Varnock.exe appeared within 60 s"
shoot 01-started
if [ -x "$root/scripts/tour.sh" ]; then
  "$root/scripts/tour.sh" "$run_dir/screens"
fi
kill "$program" 2>/dev/null
