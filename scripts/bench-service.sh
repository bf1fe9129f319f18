#!/usr/bin/env bash
# Builds the online-count benchmark optimised (no sanitizers) and runs it: the cost of one poll
# with a thousand, a hundred thousand and a million clients online, in a steady state of clients
# that poll again, come and go, and in two orders that favour no cache.
#   scripts/bench-service.sh [Google Benchmark options]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench-service"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOCK_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target online_tracker_benchmark
"$build/tests/service/online_tracker_benchmark" "$@"
