#!/usr/bin/env bash
# Start-up and idle figures of Varnock.exe (the 64-bit Windows tree, under wine): process start
# to the launcher painted, beside a bare borderless window of the same size, and the processor
# time of the idle launcher and of the idle toolbar over 30 s each. Prints the figures.
#   scripts/bench-launch.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake --preset native >/dev/null && cmake --build --preset native --target varnock-service >/dev/null
cmake --preset win64 >/dev/null && cmake --build --preset win64 --target Varnock bench_launch bench_bare_window >/dev/null
port=$(sed -n 's/^VARNOCK_SERVICE_PORT=//p' "$root/build/win64/ports.env")
work="$root/build/win64/tests/bench/work"
rm -rf "$work" && mkdir -p "$work"
win() { echo "Z:${1//\//\\}"; }
"$root/scripts/in-wine-session.sh" bash -c '"$WINE" "$@"' bench \
  "$(win "$root/build/win64/tests/bench/bench_launch.exe")" \
  "$(win "$root/build/win64/release/Varnock.exe")" \
  "$(win "$root/build/win64/tests/bench/bench_bare_window.exe")" \
  "$root/build/native/service/varnock-service" "$port" "$work"
