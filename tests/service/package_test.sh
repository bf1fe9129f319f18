#!/usr/bin/env bash
# The service's Debian package as scripts/package-service.sh builds it: its name and the path
# the script prints last, the files it installs (dpkg-deb -c) and its fields, an optimised and
# hardened program without sanitizers, the unit's hardening as systemd-analyze rates it, and a
# run of the packaged program, traced, that makes no system call and opens no kind of socket
# that the unit forbids (this machine runs no systemd to start the unit itself).
#   tests/service/package_test.sh WORK-FOLDER
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:?usage: package_test.sh WORK-FOLDER}
rm -rf "$work"
mkdir -p "$work"
failures=0
check() { # WHAT COMMAND...: runs the command, says whether it held
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

version=$(sed -n 's/^project(Varnock VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
"$root/scripts/package-service.sh" "$work/package" >"$work/package.out" 2>&1
status=$?
deb=$(tail -n 1 "$work/package.out")
check "the script succeeds" test "$status" -eq 0
check "its last line is the package, varnock-service_${version}_${arch}.deb" \
  test "$deb" = "$work/package/varnock-service_${version}_${arch}.deb" -a -f "$deb"
[ -f "$deb" ] || { cat "$work/package.out"; exit 1; }

dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$work/contents"
has() { # MODE PATH: the package holds PATH with that mode
  grep -qx -- "$1 ./$2" "$work/contents"
}
check "the program" has -rwxr-xr-x usr/bin/varnock-service
check "the template unit" has -rw-r--r-- lib/systemd/system/varnock-service@.service
check "the target" has -rw-r--r-- lib/systemd/system/varnock.target
check "the instances' settings" has -rw-r--r-- etc/default/varnock-service
check "the nginx site, as an example" has -rw-r--r-- \
  usr/share/doc/varnock-service/examples/nginx-varnock.conf
for f in index.html test/mx.txt test/1.MP3; do
  check "the sample content's $f" has -rw-r--r-- "usr/share/varnock-service/content/$f"
done
check "the settings are a conffile" \
  sh -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xO ./conffiles | grep -qx /etc/default/varnock-service"
check "the package is named and versioned" \
  test "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = "Package: varnock-service Version: $version "
check "it depends on the libraries the program links" \
  sh -c "dpkg-deb -f '$deb' Depends | grep -q libhiredis && dpkg-deb -f '$deb' Depends | grep -q libsystemd0"
check "installing it starts nothing" \
  sh -c "! dpkg-deb --ctrl-tarfile '$deb' | tar -xO ./postinst | grep -Eq 'deb-systemd-invoke (start|restart)'"

files="$work/files"
dpkg-deb -x "$deb" "$files"
program="$files/usr/bin/varnock-service"
check "the program says its version" test "$("$program" --version)" = "varnock-service $version"
check "the program is built without sanitizers" sh -c "! readelf -d '$program' | grep -q 'libasan\|libubsan'"
check "the program is stripped" sh -c "! readelf -S '$program' | grep -q '\.symtab'"
check "the program is position independent" sh -c "readelf -h '$program' | grep -q 'DYN'"
check "the program binds its symbols at start (full RELRO)" \
  sh -c "readelf -l '$program' | grep -q GNU_RELRO && readelf -d '$program' | grep -q 'BIND_NOW\|FLAGS.*NOW'"

unit="$files/lib/systemd/system/varnock-service@.service"
check "the unit tells systemd when it is ready" grep -qx 'Type=notify' "$unit"
check "the unit starts the packaged program" grep -q '^ExecStart=/usr/bin/varnock-service --port %i ' "$unit"
cp "$unit" "$work/varnock-service@18081.service"
systemd-analyze security --offline=true "$work/varnock-service@18081.service" >"$work/security" 2>&1
exposure=$(sed -n 's/.*Overall exposure level for varnock-service@18081.service: \([0-9.]*\).*/\1/p' "$work/security")
echo "exposure: ${exposure:-?}"
check "the unit's exposure is at most 2.0" awk -v e="${exposure:-99}" 'BEGIN {exit !(e <= 2.0)}'

# The system calls the unit's filter lets through: @system-service without @privileged and
# @resources, groups expanded.
expand() { # GROUP
  systemd-analyze syscall-filter "$1" | sed -n 's/^    \([-@a-z0-9_]*\)$/\1/p' | while read -r name; do
    case $name in
      @*) expand "$name" </dev/null ;;
      *) echo "$name" ;;
    esac
  done
}
expand @system-service | sort -u >"$work/filter-allows"
{ expand @privileged; expand @resources; } | sort -u >"$work/filter-denies"
comm -23 "$work/filter-allows" "$work/filter-denies" >"$work/allowed"

# The packaged program traced while it serves each page, Range and junk among them, fails to
# reach Redis, tells a systemd that is not there it is ready, and stops on SIGTERM.
NOTIFY_SOCKET="$work/no-systemd" strace -f -qq -o "$work/trace" "$program" --port 0 \
  --content "$files/usr/share/varnock-service/content" --threads 2 --redis 127.0.0.1:1 \
  >"$work/run.log" 2>&1 &
tracer=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*varnock-service: serving .*:\([0-9]*\)$/\1/p' "$work/run.log")
  [ -n "$port" ] && break
  sleep 0.1
done
ask() { # REQUEST-BYTES: sent on a new connection, the answer's status line
  exec 3<>"/dev/tcp/127.0.0.1/$port" && printf '%b' "$1" >&3 && head -n 1 <&3 | tr -d '\r'
  exec 3<&-
}
if [ -n "$port" ]; then
  for path in / /test/mx.txt /test/online.asp /healthz /metrics /nothing; do
    check "the traced program answers $path" \
      grep -q '^HTTP/1.1 [24]0[04] ' <<<"$(ask "GET $path HTTP/1.0\r\n\r\n")"
  done
  check "the traced program answers a range" \
    test "$(ask 'GET /test/1.MP3 HTTP/1.1\r\nHost: a\r\nRange: bytes=0-9\r\nConnection: close\r\n\r\n')" = "HTTP/1.1 206 Partial Content"
  check "the traced program refuses junk" test "$(ask '\x16\x03\x01\x02')" = "HTTP/1.1 400 Bad Request"
else
  check "the traced program serves" false
fi
kill -TERM "$(pgrep -P "$tracer")" 2>/dev/null
wait "$tracer"
check "the traced program stops cleanly" grep -q 'varnock-service: stopped' "$work/run.log"
sed -nE 's/^[0-9]+ +([a-z0-9_]+)\(.*/\1/p' "$work/trace" | sort -u >"$work/called"
comm -23 "$work/called" "$work/allowed" >"$work/refused"
check "every system call it made passes the unit's filter (refused: $(tr '\n' ' ' <"$work/refused"))" \
  test ! -s "$work/refused"
families=$(sed -nE 's/^[0-9]+ +socket\((AF_[A-Z0-9]+),.*/\1/p' "$work/trace" | sort -u | tr '\n' ' ')
check "it opens only sockets the unit allows ($families)" \
  test -z "$(tr ' ' '\n' <<<"$families" | grep -vxE 'AF_INET|AF_INET6|AF_UNIX|')"

echo
if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed (files in $work)"
  exit 1
fi
echo "All checks held."
