#!/usr/bin/env bash
# The regular-expression engine and the GBK matcher beside node's RegExp on the same 1 MB inputs
# (the atlas results pattern over four kinds of page, the supporters pattern over the list), in
# one run: each pair times our side, then node, for about SECONDS of processor time per input.
# The engine runs natively (an optimised build without sanitizers); the matcher
# (RegexMatcher::search on the GBK text, conversion included) runs as the shipped 32-bit build
# under wine32. Prints every pair's ratio of throughputs (ours / node's) and their minimum,
# median and maximum.
#   scripts/bench-regex.sh [PAIRS [SECONDS]]     (default 5 pairs, 1 s)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pairs=${1:-5}
seconds=${2:-1}
[ "$pairs" -ge 3 ] || { echo "bench-regex: at least 3 pairs" >&2; exit 2; }

native="$root/build/bench-regex"
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOCK_SANITIZE=OFF >/dev/null
cmake --build "$native" -j 4 --target regex_benchmark >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j 4 --target regex_benchmark >/dev/null
engine="$native/tests/web/regex/regex_benchmark"
matcher32="$root/build/win32/tests/web/regex/regex_benchmark.exe"
script="$root/tests/web/regex/regex_benchmark.js"

work="$native/tests/web/regex/inputs"
rm -rf "$work" && mkdir -p "$work"
mapfile -t names < <("$engine" inputs "$work")

. "$root/scripts/run32/session.sh"
trap run32_session_stop EXIT
run32_session_start "$root/build/runs/bench-regex-$(date +%Y%m%d-%H%M%S)" >/dev/null

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
results=$(mktemp)
# Joins one run of our side with the node run after it: "KIND NAME OURS NODE".
pair() {
  local kind=$1 ours=$2 theirs
  theirs=$(node "$script" "$work" "$seconds" "${names[@]}")
  join <(sort <<<"$ours") <(sort <<<"$theirs") | while read -r name rate matches nodeRate nodeMatches; do
    if [ "$matches" != "$nodeMatches" ]; then
      echo "bench-regex: $kind $name found $matches matches, node $nodeMatches" >&2
      exit 1
    fi
    echo "$kind $name $rate $nodeRate"
  done >>"$results"
}
for p in $(seq 1 "$pairs"); do
  echo "pair $p of $pairs"
  pair engine "$("$engine" engine "$seconds")"
  pair matcher32 "$("$root/scripts/run32/wine32" "$matcher32" matcher "$seconds" | tr -d '\r')"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "Throughput in millions of subject units (UTF-16) per second, medians; ratio = ours / node's"
echo "per pair, then min / median / max of the ratios:"
awk '
  function median(list, n,   sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = list[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j-1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j-1]; sorted[j-1] = t
    }
    return n % 2 ? sorted[(n+1)/2] : (sorted[n/2] + sorted[n/2+1]) / 2
  }
  {
    key = $1 " " $2
    if (!(key in count)) order[++keys] = key
    n = ++count[key]
    ours[key, n] = $3 / 1e6; theirs[key, n] = $4 / 1e6; ratio[key, n] = $3 / $4
  }
  END {
    printf "%-10s %-15s %9s %9s  %-40s %s\n", "side", "input", "ours", "node", "ratios", "min / median / max"
    for (k = 1; k <= keys; k++) {
      key = order[k]; n = count[key]; line = ""
      min = max = ratio[key, 1]
      for (i = 1; i <= n; i++) {
        a[i] = ours[key, i]; b[i] = theirs[key, i]; r[i] = ratio[key, i]
        line = line sprintf("%.2f ", r[i])
        if (r[i] < min) min = r[i]
        if (r[i] > max) max = r[i]
      }
      split(key, part, " ")
      printf "%-10s %-15s %9.1f %9.1f  %-40s %.2fx / %.2fx / %.2fx\n", part[1], part[2], median(a, n), median(b, n), line, min, median(r, n), max
    }
  }' "$results"
rm -f "$results"
