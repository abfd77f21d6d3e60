#!/bin/bash
# Takes the screenshots of the assignments, quick approve, members and task types windows under
# Xvfb: ./take-review.sh [build folder] [display number]
# Needs Xvfb, openbox, xdotool and imagemagick. Works in a throwaway home folder with the demo
# team, so your own settings are never touched.
set -eu
BUILD=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
OUT=$(cd "$(dirname "$0")" && pwd)
APP=$BUILD/src/velmora
WORK=$(mktemp -d)
trap 'kill $WM $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
export DISPLAY=:${2:-22} HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/rt
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb $DISPLAY -screen 0 1280x900x24 -dpi 96 >/dev/null 2>&1 & XVFB=$!
sleep 1
openbox >/dev/null 2>&1 & WM=$!
sleep 1

"$BUILD/tools/velmora-db" demo "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null
"$BUILD/tools/velmora-db" register "Local demo" "Provider=SQLite;Data Source=$WORK/team.db" >/dev/null

win() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
shot() { sleep 1; import -frame -window "$(win "$1")" "$OUT/$2.png"; }

# shoot <file suffix> [environment...]
shoot() {
    local suf=$1; shift
    env "$@" "$APP" >/dev/null 2>&1 & local pid=$!
    local l; l=$(win "Velmora login"); sleep 1
    xdotool windowactivate --sync "$l"; sleep 0.3
    xdotool type "anna"; xdotool key Return; sleep 2
    local m; m=$(win "Management Console")
    xdotool windowactivate --sync "$m"
    # The first project of the list, which ANNA manages.
    xdotool key Down; sleep 2
    xdotool key ctrl+s
    shot "Velmora - Assigments" "assignments$suf"
    xdotool key alt+F4; sleep 0.5
    xdotool windowactivate --sync "$m"; xdotool key ctrl+v
    shot "Velmora - Quick approve" "quick-approve$suf"
    xdotool key alt+F4; sleep 0.5
    xdotool windowactivate --sync "$m"; xdotool key ctrl+m
    shot "Velmora - Members" "members$suf"
    xdotool key Escape; sleep 0.5
    xdotool windowactivate --sync "$m"; xdotool key ctrl+y
    shot "^Task types$" "task-types$suf"
    xdotool key Escape; sleep 0.5
    kill "$pid"
}

shoot ""
shoot "-large" QT_FONT_DPI=144
