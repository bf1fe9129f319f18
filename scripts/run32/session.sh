# Sourced by the test command: a private wine world for the win32 tree's tests, like
# scripts/wine-session.sh, with a prefix whose syswow64 holds 32-bit wine.
#   run32_session_start RUN_DIR   (after scripts/run32/setup.sh)
#   run32_session_stop
_run32_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$_run32_here/paths.sh"
. "$_run32_here/../wine-session.sh"
# wine32 (scripts/run32/wine32) looks for its cache from the run's HOME, which the session moves.
export VARNOCK_CACHE="$RUN32_CACHE"

run32_session_start() {
  WINE_TEMPLATE_DIR=$RUN32_TEMPLATE_DIR
  WINE=$(run32_wine64)
  wine_session_start "$1"
}

run32_session_stop() { wine_session_stop; }
