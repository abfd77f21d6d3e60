#!/bin/bash
# Takes the screenshots in this folder under Xvfb: ./take.sh [build folder]
# Needs Xvfb, openbox (for window frames), xdotool, gdb and imagemagick. Works in a throwaway home folder
# with the demo team, so your own settings are never touched.
set -eu
. "$(dirname "$0")/lib.sh" "${1:-}" "${SHOT_DISPLAY:-:97}"
"$BUILD/tools/velmora-db" register "Team server" "Provider=PostgreSQL;Host=db.brantle.example;Port=5432;Database=velmora" >/dev/null
# As after an earlier login: the latest connection is preselected.
settings "Latest%20connection=str:Local demo"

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
