#!/usr/bin/env bash
# Builds and runs Varnock under wine, with the program's service on 127.0.0.1.
# With a working $DISPLAY the program appears there; without one it runs on a virtual
# display, screenshots of what it shows are saved, and their paths are printed.
# Installs what it needs first. Exits non-zero, saying why, when the program does not reach its
# toolbar (and, on a virtual display, when a view of the tour does not come).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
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
fail() {
  echo "run: $*" >&2
  exit 1
}

# The launcher first asks the system whether it is connected and closes when it is not ("未连接网络
# 或网络不稳定，即将关闭！"); wine says so when an interface other than loopback is up with a
# default route.
echo "run: Varnock.exe needs the system to report a network connection; under wine, a network"
echo "     interface other than loopback that is up with a default route."
if ! awk 'NR > 1 && $2 == "00000000" { found = 1 } END { exit !found }' /proc/net/route 2>/dev/null; then
  echo "run: this machine has no default route: the program will say 未连接网络或网络不稳定，即将关闭！"
  echo "     and close (add one, e.g. ip route add default via A-NEIGHBOUR-ADDRESS)."
fi

# Waits until something listens on a port of 127.0.0.1 (false after 10 s).
listening() {
  local _
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The program calls the service at the port its tree was configured with.
VARNOCK_SERVICE_PORT=$(sed -n 's/^VARNOCK_SERVICE_PORT=//p' "$root/build/$tree/ports.env")
service="$root/build/native/service/varnock-service"
[ -x "$service" ] || fail "$service was not built"
"$service" --port "$VARNOCK_SERVICE_PORT" --content "$root/service/content" >"$run_dir/service.log" 2>&1 &
pids+=($!)
listening "$VARNOCK_SERVICE_PORT" || fail "the service did not start on port $VARNOCK_SERVICE_PORT (log: $run_dir/service.log)"
echo "run: the program's service on http://127.0.0.1:$VARNOCK_SERVICE_PORT (log: $run_dir/service.log)"

# The demo atlas site, at the port the program's atlas downloader searches. Its sample atlases
# are written once into the native tree and kept.
VARNOCK_ATLAS_PORT=$(sed -n 's/^VARNOCK_ATLAS_PORT=//p' "$root/build/$tree/ports.env")
atlas_site="$root/build/native/atlas-site/varnock-atlas-site"
[ -x "$atlas_site" ] || fail "$atlas_site was not built"
"$atlas_site" --port "$VARNOCK_ATLAS_PORT" --data "$root/build/native/atlas-site/data" >"$run_dir/atlas-site.log" 2>&1 &
pids+=($!)
listening "$VARNOCK_ATLAS_PORT" || fail "the atlas site did not start on port $VARNOCK_ATLAS_PORT (log: $run_dir/atlas-site.log)"
echo "run: the demo atlas site on http://127.0.0.1:$VARNOCK_ATLAS_PORT, try searching 16G101 (log: $run_dir/atlas-site.log)"

wine_session_start "$run_dir"
echo "run: wine's output in $run_dir/wine.log"
cd "$release" || fail "cannot enter $release"

# The toolbar (the program's 200 x 422 window) is on the screen.
toolbar_shown() {
  local w
  for w in $(xdotool search --onlyvisible --classname 'varnock.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 200x422' && return 0
  done
  return 1
}
# What the program did when it did not reach its toolbar: the screen then is saved as
# not-reached.png.
not_reached() {
  local why=${1:-} screen=""
  if [ -z "$interactive" ]; then
    import -display "$DISPLAY" -window root "$run_dir/screens/not-reached.png" 2>/dev/null
    screen="; the screen: $run_dir/screens/not-reached.png"
  fi
  if ! kill -0 "$program" 2>/dev/null; then
    why="it ended"
  elif xdotool search --onlyvisible --name '^信息：$' >/dev/null 2>&1; then
    why="it shows a message; 未连接网络或网络不稳定，即将关闭！ means that the system reports no network connection, or that its service did not answer"
  fi
  fail "Varnock.exe did not reach its toolbar${why:+: $why}. The service's log: $run_dir/service.log; wine's output: $run_dir/wine.log$screen"
}

"$wine_program" ./Varnock.exe >"$run_dir/wine.log" 2>&1 &
program=$!
pids+=("$program")

if [ -n "$interactive" ]; then
  echo "run: Varnock.exe on $DISPLAY (close it, or choose 退出 in its tray menu, to end)"
  # Watches for the toolbar while the program runs.
  reached=""
  while kill -0 "$program" 2>/dev/null; do
    [ -z "$reached" ] && toolbar_shown && reached=1
    sleep 1
  done
  [ -n "$reached" ] || not_reached
  exit 0
fi

echo "run: no display; Varnock.exe runs on a virtual one ($DISPLAY). Screenshots:"
shoot() {
  local file="$run_dir/screens/$1.png"
  import -display "$DISPLAY" -window root "$file" 2>/dev/null && echo "  $file"
}
# Waits for the program's first window; the launcher paints itself before its connection test.
timeout 60 xdotool search --sync --onlyvisible --class "varnock.exe" >/dev/null 2>&1 \
  || not_reached "no window of it appeared within 60 s"
shoot 01-started
# The tour reports each view it could not reach, and ends non-zero when the toolbar never came.
"$root/scripts/tour.sh" "$run_dir/screens"
tour=$?
toolbar_shown || not_reached
[ $tour -eq 0 ] || fail "the tour did not reach every view (above); its screenshots are of the views it reached"
kill "$program" 2>/dev/null
