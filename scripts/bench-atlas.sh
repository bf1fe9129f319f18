#!/usr/bin/env bash
# Download throughput of the atlas downloader window beside bare WinInet loops, under wine over
# loopback: the demo atlas site serves a 200 MB atlas at the address built into the 64-bit
# program, and each of the three reads it whole into a file.
#   scripts/bench-atlas.sh
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --preset native >/dev/null && cmake --build --preset native -j2 --target varnock-atlas-site varnock-service || exit 1
cmake --preset win64 -DVARNOCK_NATIVE_BUILD_DIR="$root/build/native" >/dev/null \
  && cmake --build --preset win64 -j2 --target atlas_download_benchmark Varnock || exit 1

port=$(sed -n 's/^VARNOCK_ATLAS_PORT=//p' "$root/build/win64/ports.env")
data="$root/build/native/atlas-site/bench-data"
"$root/build/native/atlas-site/varnock-atlas-site" --port "$port" --data "$data" --large-mb 200 \
  --lifetime 900 >"$root/build/win64/bench-atlas-site.log" 2>&1 &
site=$!
trap 'kill $site 2>/dev/null' EXIT
for _ in $(seq 1 300); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$site" 2>/dev/null || { cat "$root/build/win64/bench-atlas-site.log"; exit 1; }
  sleep 0.1
done
"$root/scripts/in-wine-session.sh" /usr/lib/wine/wine64 \
  "$root/build/win64/tests/tools/atlas/atlas_download_benchmark.exe"
