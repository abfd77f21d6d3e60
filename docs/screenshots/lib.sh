# Shared by the take-*.sh scripts: a throwaway home folder (your own settings are
# never touched), an Xvfb display with openbox for window frames, the demo team
# registered as "Local demo", and helpers that find and photograph windows.
#   . "$(dirname "$0")/lib.sh" [build folder] display
# Needs Xvfb, openbox, xdotool and imagemagick.
BUILD=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}
OUT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
APP=$BUILD/src/velmora
WORK=$(mktemp -d)
APP_PID=
WM=
XVFB=
trap 'kill $APP_PID $WM $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
export DISPLAY=$2 HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/rt
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb "$DISPLAY" -screen 0 1280x900x24 -dpi 96 -noreset >/dev/null 2>&1 & XVFB=$!
sleep 1
openbox >/dev/null 2>&1 & WM=$!
sleep 1

"$BUILD/tools/velmora-db" demo "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
"$BUILD/tools/velmora-db" register "Local demo" "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null

# settings LINE...: adds lines to the settings' [1.0] group, as an earlier session would have left them.
settings() {
    local lines
    lines=$(printf '\\n%s' "$@")
    sed -i "s/^\[1.0\]\$/[1.0]$lines/" "$XDG_CONFIG_HOME/Brantle/Velmora.conf"
}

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
