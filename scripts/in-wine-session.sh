#!/usr/bin/env bash
# Runs one command inside a private wine world (own prefix, home, virtual display, window
# manager, wineserver) made in a new folder under build/runs, then tears it down.
#   scripts/in-wine-session.sh ctest --test-dir build/win32 -R text
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/wine-session.sh"
run_dir="$root/build/runs/session-$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$run_dir"
trap wine_session_stop EXIT
wine_session_start "$run_dir"
echo "wine session: $run_dir (DISPLAY=$DISPLAY)" >&2
"$@"
