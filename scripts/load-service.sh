#!/usr/bin/env bash
# Load figures of the online-count page, on 127.0.0.1 only, bounded in time: requests per
# second and 99th-percentile latency measured by wrk with 1,000 and 100,000 distinct clients in
# the window, for
#   - nginx alone serving a static file of the page's size at the page's address, with as many
#     workers as the instance has threads: the yardstick,
#   - one instance counting in memory,
#   - nginx in front of two instances sharing one Redis,
#   - one instance while 200 slow connections (one byte a second) are held open.
# Prints a table. Builds an optimised service in build/bench-service first. Beside each row: its
# rate as a multiple of nginx's static file with as many clients, the processor time the serving
# processes (instances, nginx, Redis) and wrk spent per request, which other work on the machine
# changes far less than the rates, and the 1-minute load average when the row began. Neither
# nginx nor the instances write an access log.
#   scripts/load-service.sh [SECONDS per measurement, default 10]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-10}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 120 ] \
  || { echo "usage: scripts/load-service.sh [SECONDS 1-120]"; exit 2; }
"$root/scripts/setup.sh" || exit 1

build="$root/build/bench-service"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOCK_SANITIZE=OFF >/dev/null \
  && cmake --build "$build" -j2 --target varnock-service varnock-slow-clients >/dev/null || exit 1
service="$build/service/varnock-service"
slow_clients="$build/tests/service/varnock-slow-clients"
# This tree's own block of free loopback ports (see cmake/VarnockPorts.cmake).
port() { sed -n "s/^$1=//p" "$build/ports.env"; }
nginx_port=$(port VARNOCK_NGINX_TEST_PORT)
redis_port=$(port VARNOCK_NGINX_REDIS_TEST_PORT)

work="$build/load-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

wait_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "load: nothing answers on port $1"; return 1
}
stop_all() { cleanup; pids=(); servers=(); }
# The processes that serve the rows measured now; their children (nginx's worker) count too.
servers=()
# Processor time, in clock ticks, of the serving processes so far.
server_ticks() {
  local total=0 p q
  for p in "${servers[@]}"; do
    for q in "$p" $(pgrep -P "$p"); do
      total=$(( total + $(awk '{print $14 + $15}' "/proc/$q/stat" 2>/dev/null || echo 0) ))
    done
  done
  echo "$total"
}

# Every instance trusts the load generator (127.0.0.1) and nginx (127.0.0.2) to name clients;
# a window of 60 s keeps all 100,000 clients counted even at a few thousand requests a second.
start_service() { # NAME [extra options]; the port the system gave it in $served_port
  local name=$1; shift
  served_port=""
  # Only its first line, which names its port, is kept; its request log is not.
  "$service" --port 0 --content "$root/service/content" --threads 4 --online-window 60 \
    --trusted-proxy 127.0.0.1 --trusted-proxy 127.0.0.2 --access-log off "$@" \
    > >(head -n1 >"$work/$name.port") 2>"$work/$name.err" &
  pids+=($!)
  servers+=($!)
  for _ in $(seq 100); do
    served_port=$(sed -n 's/^.*varnock-service: serving .*:\([0-9]*\)$/\1/p' "$work/$name.port" 2>/dev/null)
    [ -n "$served_port" ] && return 0
    sleep 0.1
  done
  echo "load: service $name did not start"; cat "$work/$name.err"; return 1
}

# nginx with SITE-FILE as its one site and WORKERS worker processes.
run_nginx() { # SITE-FILE WORKERS
  mkdir -p "$work/nginx/tmp"
  {
    [ "$(id -u)" -eq 0 ] && echo "user root;"
    echo "daemon off; worker_processes $2; pid $work/nginx/nginx.pid; error_log $work/nginx/error.log;"
    echo "events { worker_connections 4096; }"
    echo "http { access_log off;"
    for t in client_body proxy fastcgi uwsgi scgi; do echo "  ${t}_temp_path $work/nginx/tmp/$t;"; done
    # The load generator plays the clients' own proxy: nginx takes their address from it.
    echo "  set_real_ip_from 127.0.0.1; real_ip_header X-Forwarded-For;"
    echo "  include $1; }"
  } >"$work/nginx/nginx.conf"
  nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
  pids+=($!)
  servers+=($!)
  wait_port "$nginx_port"
}

start_nginx() { # PORT-OF-FIRST-INSTANCE PORT-OF-SECOND-INSTANCE
  local site="$work/nginx/varnock.conf"
  mkdir -p "$work/nginx"
  sed -e "s/listen 80;/listen 127.0.0.1:$nginx_port;/" -e "s/127.0.0.1:18081/127.0.0.1:$1/" \
    -e "s/127.0.0.1:18082/127.0.0.1:$2/" "$root/deploy/nginx/varnock.conf" >"$site"
  run_nginx "$site" 1
}

# nginx serving, at the page's address, a file as large as the page's answer with 100,000
# clients, with as many workers as an instance has threads.
start_nginx_static() {
  local site="$work/nginx/static.conf"
  mkdir -p "$work/static/test" "$work/nginx"
  printf '\xb5\xb1\xc7\xb0\xd3\xd0100001\xc8\xcb\xd4\xda\xcf\xdf' >"$work/static/test/online.asp"
  echo "server { listen 127.0.0.1:$nginx_port; root $work/static; default_type text/html; }" >"$site"
  run_nginx "$site" 4
}

start_redis() {
  redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" \
    >"$work/redis.log" 2>&1 &
  pids+=($!)
  servers+=($!)
  wait_port "$redis_port"
}

rows=()
# The static file's rate by clients, for the ratio column.
declare -A static_rate
# measure NAME PORT CLIENTS [static]: a warm-up run fills the window with the clients, then wrk
# measures. A static file counts nobody.
measure() {
  local name=$1 p=$2 clients=$3 static=${4:-} out="$work/wrk-$RANDOM.txt"
  local fill=$(( clients / 5000 + 2 ))
  VARNOCK_LOAD_CLIENTS=$clients timeout $(( fill + 10 )) wrk -t1 -c64 -d"${fill}s" \
    -s "$root/scripts/load/online-clients.lua" "http://127.0.0.1:$p/test/online.asp" >/dev/null 2>&1
  local load ticks_before ticks_after wrk_seconds requests
  load=$(cut -d' ' -f1 /proc/loadavg)
  ticks_before=$(server_ticks)
  local TIMEFORMAT='%U %S'
  { time VARNOCK_LOAD_CLIENTS=$clients timeout $(( seconds + 20 )) wrk -t1 -c64 -d"${seconds}s" \
      --latency -s "$root/scripts/load/online-clients.lua" "http://127.0.0.1:$p/test/online.asp" \
      >"$out" 2>&1; } 2>"$out.time"
  ticks_after=$(server_ticks)
  local rps p99 shown server_us wrk_us ratio
  rps=$(awk '/^Requests\/sec:/ {printf "%d", $2}' "$out")
  [ -z "${static_rate[$clients]:-}" ] && static_rate[$clients]=${rps:-0}
  ratio=$(awk -v r="${rps:-0}" -v n="${static_rate[$clients]}" 'BEGIN {if (n > 0) printf "%.2f", r / n}')
  p99=$(awk '$1 == "99%" {print $2}' "$out")
  requests=$(awk '/requests in/ {print $1}' "$out")
  if [ -n "$requests" ] && [ "$requests" -gt 0 ]; then
    server_us=$(awk -v t=$(( ticks_after - ticks_before )) -v hz="$(getconf CLK_TCK)" -v n="$requests" \
      'BEGIN {printf "%.1f", t / hz * 1e6 / n}')
    wrk_us=$(awk -v n="$requests" '{printf "%.1f", ($1 + $2) * 1e6 / n}' "$out.time")
  fi
  # The count as a client sees it, in digits (the page's text is GBK).
  shown=$(curl -s -H "X-Forwarded-For: 10.255.255.254" "http://127.0.0.1:$p/test/online.asp" \
    | LC_ALL=C tr -cd '0-9')
  [ -n "$static" ] && shown="-"
  rows+=("$(printf '| %-44s | %7s | %10s | %7s | %8s | %8s | %10s | %6s | %5s |' "$name" "$clients" \
    "${rps:-?}" "${ratio:-?}" "${p99:-?}" "${shown:-?}" "${server_us:-?}" "${wrk_us:-?}" "$load")")
  echo "load: $name, $clients clients: ${rps:-?} requests/s, p99 ${p99:-?}," \
    "serving ${server_us:-?} us and wrk ${wrk_us:-?} us a request, load $load" >&2
}

start_nginx_static || exit 1
measure "nginx, a static file of the page's size" "$nginx_port" 1000 static
measure "nginx, a static file of the page's size" "$nginx_port" 100000 static
stop_all

start_service single || exit 1
measure "one instance, in memory" "$served_port" 1000
measure "one instance, in memory" "$served_port" 100000
stop_all

start_redis && start_service first --redis "127.0.0.1:$redis_port" || exit 1
first_port=$served_port
start_service second --redis "127.0.0.1:$redis_port" && start_nginx "$first_port" "$served_port" || exit 1
measure "nginx, two instances sharing Redis" "$nginx_port" 1000
measure "nginx, two instances sharing Redis" "$nginx_port" 100000
stop_all

start_service single || exit 1
single_port=$served_port
"$slow_clients" "$single_port" 200 $(( 2 * (seconds + 25) )) >"$work/slow.txt" &
pids+=($!)
for _ in $(seq 100); do grep -q holding "$work/slow.txt" && break; sleep 0.1; done
grep -q holding "$work/slow.txt" || { echo "load: the slow connections did not open"; exit 1; }
measure "one instance, 200 slow connections open" "$single_port" 1000
measure "one instance, 200 slow connections open" "$single_port" 100000
stop_all

echo
echo "wrk: 1 thread, 64 connections, ${seconds} s per row; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Setup                                        | Clients | Requests/s | × nginx | p99      | Counted  | Serving µs | wrk µs | Load  |"
echo "|----------------------------------------------|---------|-----------:|--------:|---------:|---------:|-----------:|-------:|------:|"
printf '%s\n' "${rows[@]}"
