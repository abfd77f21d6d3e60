#!/bin/bash
# Takes the screenshots of a selected task with its details and a filled
# timesheet, for a manager (ANNA) and for a member (LUCIA), under Xvfb:
# ./take-task.sh [build folder] [display]
# Needs Xvfb, openbox, xdotool and imagemagick; works in a throwaway home folder
# with the demo team.
set -eu
BUILD=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
OUT=$(cd "$(dirname "$0")" && pwd)
APP=$BUILD/src/velmora
WORK=$(mktemp -d)
trap 'kill $APP_PID $WM $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
APP_PID=
export DISPLAY=${2:-:19} HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/rt
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb $DISPLAY -screen 0 1280x900x24 -dpi 96 -noreset >/dev/null 2>&1 & XVFB=$!
sleep 1
openbox >/dev/null 2>&1 & WM=$!
sleep 1

"$BUILD/tools/velmora-db" demo "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
"$BUILD/tools/velmora-db" register "Local demo" "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
sed -i 's/^\[1.0\]$/[1.0]\nLatest%20connection=str:Local demo\nColor%20tasks=1/' "$XDG_CONFIG_HOME/Brantle/Velmora.conf"

win() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
framed() {
    local id=$1 file=$2 x y w h l r t b
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print $4}')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/{print $4}')
    w=$(xwininfo -id "$id" | awk '/Width:/{print $2}')
    h=$(xwininfo -id "$id" | awk '/Height:/{print $2}')
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$file"
}

# shot USER FILE TASKLINES: logs in, shows the last ten days, selects the task
# TASKLINES lines below the first part and takes the window.
shot() {
    "$APP" >/dev/null 2>&1 & APP_PID=$!
    win "Velmora login" >/dev/null; sleep 1
    xdotool type "$1"; sleep 0.3
    xdotool key Return; sleep 2
    m=$(win "Management Console")
    xdotool windowsize "$m" 1000 640; xdotool windowmove "$m" 40 40; sleep 1
    xdotool mousemove --window "$m" 139 300 mousedown 1 mousemove --window "$m" 200 300 mousemove --window "$m" 300 300 mouseup 1
    sleep 0.5
    xdotool key --window "$m" Down; sleep 1.5
    # The timesheet of the last ten days.
    xdotool key ctrl+i
    win "^Filter settings$" >/dev/null; sleep 1
    xdotool key alt+f; for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool key Down; done
    xdotool key Return; sleep 1.5
    xdotool mousemove --window "$m" 150 400 click 1; sleep 0.3
    xdotool key Home asterisk End asterisk Up asterisk Home; sleep 0.5
    for _ in $(seq "$3"); do xdotool key Down; done
    sleep 1.5
    framed "$m" "$OUT/$2"
    kill $APP_PID; wait $APP_PID 2>/dev/null || true; APP_PID=
}

shot anna task-manager.png "${TASK_LINES:-3}"
shot lucia task-member.png "${TASK_LINES:-3}"
