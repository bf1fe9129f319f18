#!/usr/bin/env bash
# Download throughput of the atlas downloader window beside a bare WinInet loop with the same
# 10240-byte blocks, in the shipped 32-bit tree under native wine32, over loopback: the demo
# atlas site serves a 200 MB atlas at the address built into the program. The two sides run in
# turns; prints each pair, the ratio's min/median/max and the load. Exits non-zero when a step
# fails.
#   scripts/bench-atlas.sh [PAIRS]   (at least 3; 5 by default)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
pairs=${1:-5}
[[ "$pairs" =~ ^[0-9]+$ ]] && [ "$pairs" -ge 3 ] || { echo "PAIRS must be a number of at least 3" >&2; exit 2; }
. "$root/scripts/run32/paths.sh"
if [ "$RUN32_MODE" != native ]; then
  echo "bench-atlas: needs a kernel that runs 32-bit code ($(run32_mode_reason))" >&2
  exit 1
fi
mkdir -p "$root/build"
build_log="$root/build/bench-atlas-build.log"
# The build's output shows only when it fails.
{ cmake --preset native && cmake --build --preset native -j 6 --target varnock-atlas-site varnock-service \
  && cmake --preset win32 -DVARNOCK_NATIVE_BUILD_DIR="$root/build/native" \
  && cmake --build --preset win32 -j 6 --target atlas_download_benchmark Varnock; } >"$build_log" 2>&1 \
  || { tail -n 40 "$build_log" >&2; echo "bench-atlas: the build failed" >&2; exit 1; }

port=$(sed -n 's/^VARNOCK_ATLAS_PORT=//p' "$root/build/win32/ports.env")
[ -n "$port" ] || { echo "bench-atlas: no atlas port in build/win32/ports.env" >&2; exit 1; }
run_dir="$root/build/runs/bench-atlas-$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$run_dir"
"$root/build/native/atlas-site/varnock-atlas-site" --port "$port" \
  --data "$root/build/native/atlas-site/bench-data" --large-mb 200 --lifetime 1800 \
  >"$run_dir/atlas-site.log" 2>&1 &
site=$!
. "$root/scripts/run32/session.sh"
trap 'kill "$site" 2>/dev/null || true; run32_session_stop' EXIT
for _ in $(seq 1 300); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$site" 2>/dev/null || { cat "$run_dir/atlas-site.log" >&2; exit 1; }
  sleep 0.1
done
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "bench-atlas: the site did not come up" >&2; exit 1; }
run32_session_start "$run_dir"
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
"$WINE" "Z:${root//\//\\}\\build\\win32\\tests\\tools\\atlas\\atlas_download_benchmark.exe" "$pairs"
