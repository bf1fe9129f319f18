#!/usr/bin/env bash
# Start-up and idle figures of the shipped 32-bit Varnock.exe under native wine32: process start
# to the launcher painted, beside a bare borderless window of the same size, in pairs taken in
# turns (each pair, its ratio and load, then min/median/max), and the processor time of the idle
# launcher and of the idle toolbar over 30 s each.
#   scripts/bench-launch.sh [--win64] [--no-idle] [PAIRS]   (7 pairs unless told)
# --win64 measures the 64-bit tree under wine64 instead; where the kernel runs no 32-bit code
# that is the only form (emulated wine32 runs one thread per process, the launcher starts five).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tree=win32 idle=idle pairs=7
for arg in "$@"; do
  case "$arg" in
    --win64) tree=win64 ;;
    --no-idle) idle=noidle ;;
    *[!0-9]* | '') echo "usage: scripts/bench-launch.sh [--win64] [--no-idle] [PAIRS]" >&2; exit 2 ;;
    *) pairs=$arg ;;
  esac
done
. "$root/scripts/run32/paths.sh"
if [ "$tree" = win32 ] && [ "$RUN32_MODE" != native ]; then
  echo "bench-launch: wine32 runs emulated here ($(run32_mode_reason)): measuring the 64-bit tree"
  tree=win64
fi
cmake --preset native >/dev/null && cmake --build --preset native -j 6 --target varnock-service >/dev/null
cmake --preset "$tree" >/dev/null
cmake --build --preset "$tree" -j 6 --target Varnock bench_launch bench_bare_window >/dev/null
port=$(sed -n 's/^VARNOCK_SERVICE_PORT=//p' "$root/build/$tree/ports.env")
work="$root/build/$tree/tests/bench/work"
rm -rf "$work" && mkdir -p "$work"
run_dir="$root/build/runs/bench-launch-$tree-$(date +%Y%m%d-%H%M%S)-$$"
if [ "$tree" = win32 ]; then
  . "$root/scripts/run32/session.sh"
  trap run32_session_stop EXIT
  run32_session_start "$run_dir"
else
  . "$root/scripts/wine-session.sh"
  trap wine_session_stop EXIT
  wine_session_start "$run_dir"
fi
win() { echo "Z:${1//\//\\}"; }
echo "tree: $tree; $(nproc) cores; load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$WINE" "$(win "$root/build/$tree/tests/bench/bench_launch.exe")" \
  "$(win "$root/build/$tree/release/Varnock.exe")" \
  "$(win "$root/build/$tree/tests/bench/bench_bare_window.exe")" \
  "$root/build/native/service/varnock-service" "$port" "$work" "$pairs" "$idle"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
