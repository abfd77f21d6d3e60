#!/bin/bash
# Takes the screenshots of the project tree, its popup menu and the filter
# dialog under Xvfb: ./take-tree.sh [build folder] [display]
# Needs Xvfb, openbox, xdotool and imagemagick; works in a throwaway home folder
# with the demo team, logged in as ANNA, who manages both demo projects.
set -eu
BUILD=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
OUT=$(cd "$(dirname "$0")" && pwd)
APP=$BUILD/src/velmora
WORK=$(mktemp -d)
trap 'kill $APP_PID $WM $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
APP_PID=
export DISPLAY=${2:-:18} HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/rt
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb $DISPLAY -screen 0 1280x900x24 -dpi 96 -noreset >/dev/null 2>&1 & XVFB=$!
sleep 1
openbox >/dev/null 2>&1 & WM=$!
sleep 1

"$BUILD/tools/velmora-db" demo "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
"$BUILD/tools/velmora-db" register "Local demo" "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
# The latest connection preselected and the tasks coloured, as a user would have it.
sed -i 's/^\[1.0\]$/[1.0]\nLatest%20connection=str:Local demo\nColor%20tasks=1\nShow%20completed=1/' "$XDG_CONFIG_HOME/Brantle/Velmora.conf"

win() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
# The window with the frame the window manager drew, cut from the screen so
# that popups over it are in the picture too.
framed() {
    local id=$1 file=$2 x y w h l r t b
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print $4}')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/{print $4}')
    w=$(xwininfo -id "$id" | awk '/Width:/{print $2}')
    h=$(xwininfo -id "$id" | awk '/Height:/{print $2}')
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$file"
}

"$APP" >/dev/null 2>&1 & APP_PID=$!
w=$(win "Velmora login"); sleep 1
xdotool type "anna"; sleep 0.3
xdotool key Return; sleep 2
m=$(win "Management Console")
xdotool windowsize "$m" 1000 640; xdotool windowmove "$m" 40 40; sleep 1
# A wider tree, as a user drags it.
xdotool mousemove --window "$m" 139 300 mousedown 1 mousemove --window "$m" 200 300 mousemove --window "$m" 330 300 mouseup 1
sleep 0.5
# The first project, chosen from the keyboard; then every group and part opened.
xdotool key --window "$m" Down; sleep 1.5
xdotool mousemove --window "$m" 150 500 click 1; sleep 0.3
xdotool key Home asterisk End asterisk Up asterisk Home; sleep 0.5
# A task selected: the third line under the first part.
xdotool key Down Down Down Down; sleep 1
framed "$m" "$OUT/tree-colours.png"

xdotool key Menu; sleep 1
framed "$m" "$OUT/tree-popup.png"
xdotool key Escape; sleep 0.5

xdotool key ctrl+i
f=$(win "^Filter settings$"); sleep 1
import -frame -window "$f" "$OUT/filter.png"
xdotool key Escape; sleep 0.5
