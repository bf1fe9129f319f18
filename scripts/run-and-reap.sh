#!/usr/bin/env bash
# run-and-reap.sh PROGRAM [ARG...]: runs one test program (the Windows trees' test runner, in
# front of wine) and, once it has ended, or once this script has been killed (CTest kills a test
# at its time limit), ends every process the program started. Exits with the program's code.
#
# Wine double-forks each process a Windows program starts, so those are not in the process tree
# that CTest kills, and some (CREATE_NO_WINDOW, a new process group or console) get a session of
# their own. What every one of them keeps is the Unix environment the program was started with:
# a mark placed there finds them all, the host programs a test starts through wine included.
set -u
mark="VARNOCK_REAP_MARK=$$.$(date +%s%N)"

# Kills every process whose environment holds the mark, again while new ones appear; with a
# second argument, names on stderr what it ended.
reap() {
  local pids pid
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    pids=$(grep -lsxzF -- "$1" /proc/[0-9]*/environ | cut -d/ -f3)
    [ -n "$pids" ] || return 0
    if [ -n "${2:-}" ]; then
      for pid in $pids; do
        echo "run-and-reap: ending $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-200)" >&2
      done
    fi
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null
    sleep 0.1
  done
}

# A watcher outside this script's process tree (its own session, parent gone), so that CTest's
# kill does not reach it: it reads a pipe that only this script holds open, and reaps once that
# pipe closes, that is once this script has ended in any way. It holds none of the test's output.
exec 9> >(setsid -f bash -c "$(declare -f reap); cat >/dev/null; reap '$mark'" \
  >/dev/null 2>&1)

env "$mark" "$@" 9>&-
status=$?
# Whatever the program left running ends before the next test starts.
reap "$mark" say
exit $status
