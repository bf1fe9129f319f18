#!/usr/bin/env bash
# Shows the windows of a running Varnock.exe and saves a screenshot of each view:
#   scripts/tour.sh SCREENS_DIR
# Called by run.sh on a virtual display once the program is up. Drives the program with the
# real mouse (xdotool) at the places of the toolbar's form.
set -uo pipefail
screens="${1:?usage: tour.sh SCREENS_DIR}"
mkdir -p "$screens"

shoot() {
  local file="$screens/$1.png"
  sleep "${2:-1}"
  import -display "$DISPLAY" -window root "$file" 2>/dev/null && echo "  $file"
}

screen_width=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1]; exit }')
# The toolbar is placed 300 pixels from the right edge and 1 below the top.
tx=$((screen_width - 300))
ty=1
at() { xdotool mousemove "$((tx + $1))" "$((ty + $2))"; }
click_at() { at "$1" "$2"; sleep 0.3; xdotool click 1; }

# Finds the toolbar (the program's 200 x 422 window) and takes its place as tx, ty.
locate_toolbar() {
  local w
  for w in $(xdotool search --classname 'varnock.exe' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" = 200 ] && [ "$HEIGHT" = 422 ]; then tx=$X; ty=$Y; return 0; fi
  done
  return 1
}

# Keep the pointer off the toolbar unless clicking it.
away() { xdotool mousemove 200 700; }

# The program starts on its launcher (229 x 385): its "进入" (14,286 200x32) opens the toolbar.
enter_through_launcher() {
  local w
  for w in $(xdotool search --classname 'varnock.exe' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" = 229 ] && [ "$HEIGHT" = 385 ]; then
      xdotool mousemove "$((X + 114))" "$((Y + 302))"
      sleep 0.3
      xdotool click 1
      sleep 3
      return 0
    fi
  done
  return 1
}

enter_through_launcher
away
# Docking and the tray come first: under wine, once a button of the toolbar has been clicked,
# a managing window manager keeps part of it on the screen and places it on restore.
# Dragged to the top edge the toolbar docks and hides, leaving a 2-pixel strip; the pointer
# on the strip brings it back. Then it is dragged down again.
at 100 20; xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -40; sleep 0.2; xdotool mouseup 1
away; shoot 02-docked-and-hidden
xdotool mousemove "$((tx + 100))" 0; shoot 03-docked-and-shown
at 100 20; xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 40; sleep 0.2; xdotool mouseup 1
ty=40
away; shoot 04-undocked
# The tray icon's menu, from the first slot of wine's tray window.
tray=$(xdotool search --name "Wine System Tray" 2>/dev/null | head -n 1)
if [ -n "$tray" ]; then
  xdotool mousemove --window "$tray" 10 10 click 3
  shoot 05-tray-menu
  xdotool key Escape
  away
  # "--" minimises the toolbar to the tray; a double-click on the icon brings it back.
  click_at 178 13; away; shoot 06-minimised-to-tray
  xdotool mousemove --window "$tray" 10 10 click --repeat 2 --delay 80 1
  away; shoot 07-back-from-tray
  locate_toolbar
fi

away
click_at 71 44; away; shoot 08-page-programs       # "外": the files of \exe
click_at 117 44; away; shoot 09-page-atlases       # "图集": the files of \TJ
click_at 163 44; away; shoot 10-page-tips          # "赏赞": tips and thanks
click_at 25 44; away; shoot 11-page-tools          # "内": the tool menu

# The "查询" group sits at the foot of the menu; its item "待添加" opens the pending window.
click_at 100 328; sleep 0.5
click_at 60 139; away; shoot 12-pending-window 2
