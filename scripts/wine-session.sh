# Sourced by the test and run commands: a private wine world for one run.
#   wine_session_start RUN_DIR   makes RUN_DIR/{home,prefix}, a virtual display (unless
#                                 VARNOCK_USE_DISPLAY is set and $DISPLAY works), a window manager
#                                 and a persistent wineserver; exports WINEPREFIX, HOME, DISPLAY.
#   wine_session_stop            ends all of it.
# The prefix's Desktop and Documents are links into RUN_DIR/home, never into the real home.

WINE_TEMPLATE_DIR="${VARNOCK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varnock}/wine-template-win64-v2"
export WINEDEBUG=-all
# The 64-bit wine runs the win64 tree: this machine's kernel cannot execute 32-bit code, which
# wine32 needs. Called by path because /usr/bin/wine prefers wine32 whenever it is installed.
export WINEARCH=win64
export WINELOADER=/usr/lib/wine/wine64
export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

_wine_template() {
  [ -f "$WINE_TEMPLATE_DIR/ready" ] && return 0
  echo "wine: making the template prefix (once)"
  rm -rf "$WINE_TEMPLATE_DIR"
  mkdir -p "$WINE_TEMPLATE_DIR/home/Desktop" "$WINE_TEMPLATE_DIR/home/Documents" "$WINE_TEMPLATE_DIR/home/.config"
  # Wine links each user folder to the XDG folder of the same role, or to $HOME itself.
  printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOCUMENTS_DIR="$HOME/Documents"\n' \
    >"$WINE_TEMPLATE_DIR/home/.config/user-dirs.dirs"
  ( export HOME="$WINE_TEMPLATE_DIR/home" WINEPREFIX="$WINE_TEMPLATE_DIR/prefix"
    unset DISPLAY
    "$WINE" wineboot -i >/dev/null 2>&1
    # Classic drawing for buttons, so control colours come from the program, not wine's theme.
    "$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ /d 0 /f >/dev/null 2>&1
    # Wine's dialog and menu fonts have no Chinese: substitute a face that has it.
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
      "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
    done
    "$WINESERVER" -w )
  [ -f "$WINE_TEMPLATE_DIR/prefix/system.reg" ] || { echo "wine: could not make a prefix" >&2; return 1; }
  touch "$WINE_TEMPLATE_DIR/ready"
}

_free_display() {
  local n
  for n in $(seq 91 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
  echo 99
}

wine_session_start() {
  local run_dir="$1"
  _wine_template || return 1
  mkdir -p "$run_dir/home/Desktop" "$run_dir/home/Documents"
  rm -rf "$run_dir/prefix"
  cp -a "$WINE_TEMPLATE_DIR/prefix" "$run_dir/prefix"
  # Point the user folders of the copy at this run's home.
  local link target
  for link in "$run_dir"/prefix/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    target=$(readlink "$link")
    case "$target" in
      "$WINE_TEMPLATE_DIR/home"*) ln -sfn "$run_dir/home${target#"$WINE_TEMPLATE_DIR/home"}" "$link" ;;
    esac
  done
  export HOME="$run_dir/home" WINEPREFIX="$run_dir/prefix"
  # A null sound device where the machine has none: without any, the media player cannot open
  # music at all.
  if ! ls /dev/snd/pcm* >/dev/null 2>&1; then
    printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n' >"$run_dir/alsa.conf"
    export ALSA_CONFIG_PATH="$run_dir/alsa.conf"
  fi
  VARNOCK_RUN_DIR="$run_dir"
  export VARNOCK_RUN_DIR

  if [ -n "${VARNOCK_USE_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    _wine_own_display=""
  else
    local n; n=$(_free_display)
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    _wine_own_display=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    # Without a window manager each top-level destruction costs wine a 2 s wait.
    openbox >/dev/null 2>&1 &
    _wine_wm=$!
  fi
  "$WINESERVER" -p
  "$WINE" cmd /c exit >/dev/null 2>&1 || true
  # The desktop process and the RPC service are otherwise started by the first program that needs
  # them, and keep that program's output open until the session's last program ends: CTest then
  # waits for a test that has long finished. Start both here, their output going nowhere.
  "$WINE" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  "$WINE" net start RpcSs </dev/null >/dev/null 2>&1 || true
  local waited
  for waited in $(seq 1 100); do
    pgrep -f 'explorer.exe /desktop' >/dev/null && break
    sleep 0.1
  done
}

wine_session_stop() {
  [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k >/dev/null 2>&1 || true
  # The prefix copy is large (about 700 MB); the run's home (Desktop, Documents) stays for a look.
  [ -n "${VARNOCK_RUN_DIR:-}" ] && rm -rf "$VARNOCK_RUN_DIR/prefix"
  [ -n "${_wine_wm:-}" ] && kill "$_wine_wm" 2>/dev/null || true
  [ -n "${_wine_own_display:-}" ] && kill "$_wine_own_display" 2>/dev/null || true
  return 0
}
