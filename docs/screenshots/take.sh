#!/bin/bash
# Takes the screenshots in this folder under Xvfb: ./take.sh [build folder]
# Needs Xvfb, openbox (for window frames), xdotool, gdb and imagemagick. Works in a throwaway home folder
# with the demo team, so your own settings are never touched.
set -eu
BUILD=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
OUT=$(cd "$(dirname "$0")" && pwd)
APP=$BUILD/src/velmora
WORK=$(mktemp -d)
trap 'kill $WM $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
export DISPLAY=${SHOT_DISPLAY:-:97} HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/rt
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb $DISPLAY -screen 0 1280x900x24 -dpi 96 >/dev/null 2>&1 & XVFB=$!
sleep 1
openbox >/dev/null 2>&1 & WM=$!
sleep 1

"$BUILD/tools/velmora-db" demo "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
"$BUILD/tools/velmora-db" register "Local demo" "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
"$BUILD/tools/velmora-db" register "Team server" "Provider=PostgreSQL;Host=db.brantle.example;Port=5432;Database=velmora" >/dev/null
# As after an earlier login: the latest connection is preselected.
sed -i 's/^\[1.0\]$/[1.0]\nLatest%20connection=str:Local demo/' "$XDG_CONFIG_HOME/Brantle/Velmora.conf"

win() { xdotool search --sync --onlyvisible --name "$1" | head -1; }

# shoot <file suffix> <scale of the font> [environment...]
shoot() {
    local suf=$1 scale=$2; shift 2
    sc() { awk -v a="$1" -v s="$scale" 'BEGIN{printf "%d", a*s}'; }
    # The splash lives only while the windows are made: stop the program there.
    env "$@" gdb -q -batch -ex 'break TfrmMain::TfrmMain' -ex run \
        -ex "shell sleep 1; import -frame -window \"\$(xdotool search --onlyvisible --name 'About Velmora' | head -1)\" '$OUT/splash$suf.png'" \
        -ex kill "$APP" >/dev/null 2>&1
    env "$@" "$APP" >/dev/null 2>&1 & local pid=$!
    local w; w=$(win "Velmora login"); sleep 1
    xdotool mousemove --window "$w" "$(sc 190)" "$(sc 48)" click 1; sleep 0.3
    xdotool type "anna"; sleep 0.5
    import -frame -window "$w" "$OUT/login$suf.png"
    xdotool key Return; sleep 2
    local m; m=$(win "Management Console")
    # The project list open. Its popup is a window of its own, so the picture is
    # cut from the screen: the window with the frame the window manager drew.
    local x y w h l r t b
    x=$(xwininfo -id "$m" | awk '/Absolute upper-left X/{print $4}')
    y=$(xwininfo -id "$m" | awk '/Absolute upper-left Y/{print $4}')
    w=$(xwininfo -id "$m" | awk '/Width:/{print $2}')
    h=$(xwininfo -id "$m" | awk '/Height:/{print $2}')
    read -r l r t b < <(xprop -id "$m" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    xdotool mousemove --window "$m" "$(sc 90)" "$(sc 44)" click 1; sleep 0.7
    import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$OUT/main-window$suf.png"
    xdotool key Escape; sleep 0.3
    xdotool mousemove --window "$m" 70 100 click 1; xdotool key ctrl+F1
    local s; s=$(win "^Settings$"); sleep 1
    xdotool mousemove --window "$s" "$(sc 190)" "$(sc 63)" click 1; sleep 0.3
    xdotool type "Local demo"; sleep 0.5
    import -frame -window "$s" "$OUT/settings$suf.png"
    xdotool mousemove --window "$s" "$(sc 316)" "$(sc 63)" click 1
    local e; e=$(win "^Connection$"); sleep 1
    import -frame -window "$e" "$OUT/connection-editor$suf.png"
    xdotool key Escape; sleep 0.5; xdotool key Escape; sleep 0.5
    kill "$pid"
}

shoot "" 1
shoot "-large" 1.5 QT_FONT_DPI=144
