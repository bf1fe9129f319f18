#!/usr/bin/env bash
# Filling list views in the shipped 32-bit tree under wine32: the acknowledgements window opened
# with 1,000 supporters under the program's skin, beside a bare list view filled with the same
# rows by plain messages, in turns. Prints each pair, the ratio and min/median/max.
#   scripts/bench-lists.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j 6 --target bench_list_fill >/dev/null
. "$root/scripts/run32/session.sh"
trap run32_session_stop EXIT
run32_session_start "$root/build/runs/bench-lists-$(date +%Y%m%d-%H%M%S)-$$"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$WINE" "Z:${root//\//\\}\\build\\win32\\tests\\bench\\bench_list_fill.exe"
