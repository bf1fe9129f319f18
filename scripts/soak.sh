#!/usr/bin/env bash
# Runs the real program (the 64-bit build) under wine for MINUTES with its service up, in a wine
# session of its own, and fails when one of its object counts or its private memory grows
# steadily. Meanwhile the toolbar polls the online count, every tool window and the
# acknowledgements window are opened and closed in a cycle, values are picked with F1 in the
# pick box, and the service is stopped and started every SERVICE_RESTART_MINUTES (default 3).
# The process's counters are sampled every 30 s; the samples and the slope per hour of each
# counter are printed (and kept in the run's folder under build/runs/).
#
#   scripts/soak.sh MINUTES [SERVICE_RESTART_MINUTES]
#
# Exit code: 0 nothing grows, 1 a counter grows steadily, 2 the program could not be driven.
# The test command runs two minutes of it (the soak_two_minutes test of the win64 tree).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
minutes=${1:?usage: scripts/soak.sh MINUTES [SERVICE_RESTART_MINUTES]}
restart=${2:-3}
"$root/scripts/setup.sh" >/dev/null || exit 2

cmake --preset native >/dev/null && nice cmake --build --preset native --target varnock-service >/dev/null \
  || { echo "soak: the service did not build" >&2; exit 2; }
cmake --preset win64 -DVARNOCK_NATIVE_BUILD_DIR="$root/build/native" >/dev/null \
  && nice cmake --build --preset win64 --target soak_driver >/dev/null \
  || { echo "soak: the soak driver did not build" >&2; exit 2; }

. "$root/scripts/wine-session.sh"
run_dir="$root/build/runs/soak-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run_dir"
trap wine_session_stop EXIT
wine_session_start "$run_dir"
echo "soak: $minutes minutes, service restarted every $restart minutes (run folder $run_dir)"
"$WINE" build/win64/tests/soak/soak_driver.exe "$minutes" "$restart" 2 2>/dev/null | tee "$run_dir/soak.log"
exit "${PIPESTATUS[0]}"
