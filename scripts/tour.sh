#!/usr/bin/env bash
# Shows the windows of a running Varnock.exe and saves a screenshot of each view:
#   scripts/tour.sh SCREENS_DIR
# Called by run.sh on a virtual display once the program is up. Drives the program with the
# real mouse (xdotool) at the places of the toolbar's form, and after each step waits for what
# the step shows (a window, a place) and for the screen to stop changing. Exits non-zero when a
# view does not come; at once when the toolbar does not.
set -uo pipefail
screens="${1:?usage: tour.sh SCREENS_DIR}"
mkdir -p "$screens"

# Runs a check (a command) until it holds; false once SECONDS have passed.
wait_for() {
  local seconds=$1
  shift
  local until=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$until" ] && return 1
    sleep 0.1 # the polling interval
  done
}

screen_sum() { xwd -root -silent -display "$DISPLAY" 2>/dev/null | md5sum; }
# Two captures of the whole screen in a row are the same.
settled() {
  local now
  now=$(screen_sum)
  [ "$now" = "${last_sum:-}" ] && return 0
  last_sum=$now
  return 1
}

# Saves the screen once the check given after the name (if any) holds and the screen is still.
# A view that does not come is named, not saved: no screenshot shows what did not happen.
missed=0
shoot() {
  local name=$1
  shift
  if [ $# -gt 0 ] && ! wait_for 20 "$@"; then
    echo "  tour: $name did not come (waited for: $*)"
    missed=$((missed + 1))
    return 1
  fi
  last_sum=
  wait_for 10 settled
  import -display "$DISPLAY" -window root "$screens/$name.png" 2>/dev/null && echo "  $screens/$name.png"
}

screen_width=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1]; exit }')
# The toolbar is placed 300 pixels from the right edge and 1 below the top.
tx=$((screen_width - 300))
ty=1
# Moves the pointer, returning once X has it there.
at() { xdotool mousemove --sync "$((tx + $1))" "$((ty + $2))"; }
click_at() {
  at "$1" "$2"
  xdotool click 1
}

# A window of the program of this size: its X id in $found, its place in X, Y.
program_window() {
  local w geometry
  for w in $(xdotool search --classname 'varnock.exe' 2>/dev/null); do
    # A window may be gone by now.
    geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    eval "$geometry"
    if [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]; then
      found=$w
      return 0
    fi
  done
  return 1
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# Finds the toolbar (the program's 200 x 422 window) and takes its place as tx, ty.
locate_toolbar() {
  program_window 200 422 || return 1
  tx=$X
  ty=$Y
}
toolbar_top_is() { locate_toolbar && [ "$ty" = "$1" ]; }
# Docked and hidden above the top edge (a managing window manager keeps a part on the screen).
toolbar_above_the_top() { locate_toolbar && [ "$ty" -lt 0 ]; }
toolbar_shown() { locate_toolbar && viewable "$found"; }
toolbar_hidden() { locate_toolbar && ! viewable "$found"; }

# Keep the pointer off the toolbar unless clicking it.
away() { xdotool mousemove --sync 200 700; }

# The program starts on its launcher (229 x 385): its "进入" (14,286 200x32) opens the toolbar,
# which its placement then puts 1 pixel below the top. The launcher takes clicks only once its
# connection test is done, so "进入" is pressed until the toolbar comes.
press_enter() {
  program_window 229 385 || return 1
  xdotool mousemove --sync "$((X + 114))" "$((Y + 302))"
  xdotool click 1
  wait_for 2 program_window 200 422
}
enter_through_launcher() {
  wait_for 60 press_enter && wait_for 30 toolbar_top_is 1
}

# Drags the toolbar by its surface (100,20) to put its top at TOP. The press starts the drag
# only once the program has handled it, so the pointer goes on moving (a pixel to and fro)
# until the toolbar follows.
drag_toolbar_to() {
  local top=$1 from=$ty step=0
  at 100 20
  xdotool mousedown 1
  follows() {
    step=$((1 - step))
    xdotool mousemove --sync "$((tx + 100))" "$((top + 20 + step))"
    locate_toolbar && [ "$ty" != "$from" ]
  }
  wait_for 10 follows || echo "  (tour: the toolbar did not follow the drag)"
  xdotool mouseup 1
}

if ! enter_through_launcher; then
  echo "  tour: the toolbar did not come (\"进入\" pressed on the launcher for 60 s); no further views"
  exit 1
fi
away
# Docking and the tray come first: under wine, once a button of the toolbar has been clicked,
# a managing window manager keeps part of it on the screen and places it on restore.
# Dragged to the top edge the toolbar docks and hides, leaving a 2-pixel strip; the pointer
# on the strip brings it back. Then it is dragged down again.
drag_toolbar_to -40
away
shoot 02-docked-and-hidden toolbar_above_the_top
xdotool mousemove --sync "$((tx + 100))" 0
shoot 03-docked-and-shown toolbar_top_is 0
drag_toolbar_to 40
away
shoot 04-undocked locate_toolbar
# The tray icon's menu, from the first slot of wine's tray window.
tray=$(xdotool search --name "Wine System Tray" 2>/dev/null | head -n 1)
if [ -n "$tray" ]; then
  xdotool mousemove --window "$tray" 10 10 click 3
  shoot 05-tray-menu
  xdotool key Escape
  away
  # "--" minimises the toolbar to the tray; a double-click on the icon brings it back.
  click_at 178 13
  away
  shoot 06-minimised-to-tray toolbar_hidden
  xdotool mousemove --window "$tray" 10 10 click --repeat 2 --delay 80 1
  away
  shoot 07-back-from-tray toolbar_shown
  # Shown from the tray it holds the keyboard: Down moves the roll-down menu's mark.
  xdotool key Down Down
  shoot 07-menu-by-keys
fi

away
click_at 71 44; away; shoot 08-page-programs  # "外": the files of \exe
click_at 117 44; away; shoot 09-page-atlases  # "图集": the files of \TJ
click_at 163 44; away; shoot 10-page-tips     # "赏赞": tips and thanks
click_at 25 44; away; shoot 11-page-tools     # "内": the tool menu

# The "查询" group sits at the foot of the menu; its item "待添加" opens the pending window.
pending_window() { xdotool search --onlyvisible --name '^待添加$' >/dev/null 2>&1; }
click_at 100 352
last_sum=
wait_for 10 settled
click_at 60 139; away; shoot 12-pending-window pending_window
[ "$missed" -eq 0 ]
