#!/usr/bin/env bash
# Runs every fuzz target for a long while, one after the other, each with its corpus kept in
# build/fuzz/corpus/<target>/ between runs (the test command's fuzz step uses the same folders),
# and prints executions, coverage and crashes per target.
#
#   scripts/fuzz-long.sh HOURS [TARGET...]
#
# HOURS is the time for each target (a fraction is fine: 0.1 is six minutes); a target also
# stops after 10^7 executions (VARNOCK_FUZZ_RUNS overrides). Crash inputs land in
# build/fuzz/crashes/<target>/; copy each into tests/fuzz-regressions/<target>/ once fixed.
# Runs under nice: the machine is shared. A unit that runs longer than VARNOCK_FUZZ_TIMEOUT
# seconds of wall time (default 60) is taken for a hang: a niced fuzzer beside a build can wait
# many times its own processor time for a core, and a shorter limit stops targets on units
# that take well under a second when run alone.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
hours=${1:?usage: scripts/fuzz-long.sh HOURS [TARGET...]}
shift
seconds=$(awk -v h="$hours" 'BEGIN { s = int(h * 3600); print (s < 1 ? 1 : s) }')
runs=${VARNOCK_FUZZ_RUNS:-10000000}
timeout=${VARNOCK_FUZZ_TIMEOUT:-60}

cmake --preset fuzz >/dev/null && nice cmake --build --preset fuzz -j "$(nproc)" >/dev/null \
  || { echo "fuzz build failed" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for fuzzer in build/fuzz/fuzzers/*; do [ -x "$fuzzer" ] && targets+=("$(basename "$fuzzer")"); done
fi

summary=()
status=0
for name in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$name"
  crashes="build/fuzz/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  extra=()
  [ -d "build/fuzz/seeds/$name" ] && extra+=("build/fuzz/seeds/$name")
  [ -d "tests/fuzz-regressions/$name" ] && extra+=("tests/fuzz-regressions/$name")
  log="build/fuzz/$name.long.log"
  echo "== $name: up to $seconds s or $runs executions"
  nice "build/fuzz/fuzzers/$name" -max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 \
    -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "${extra[@]}" \
    >"$log" 2>&1
  execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
  # libFuzzer also keeps units that merely ran slowly (slow-unit-*): they are kept for a look,
  # not counted as crashes.
  found=$(find "$crashes" -type f ! -name 'slow-unit-*' | wc -l)
  summary+=("$(printf '%-32s %12s %8s %8s' "$name" "${execs:-?}" "${cov:-?}" "$found")")
  [ "$found" -eq 0 ] || status=1
done

echo
printf '%-32s %12s %8s %8s\n' target execs cov crashes
printf '%s\n' "${summary[@]}"
exit $status
