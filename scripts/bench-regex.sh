#!/usr/bin/env bash
# Builds the regular-expression benchmark optimised (no sanitizers) and runs it: the engine
# and node's RegExp on the same 1 MB inputs, with the ratio of their speeds.
#   scripts/bench-regex.sh [Google Benchmark options]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench-regex"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOCK_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target regex_benchmark
"$build/tests/web/regex/regex_benchmark" "$@"
