#!/bin/bash
# Takes the screenshots of the assignments, quick approve, members and task types windows under
# Xvfb: ./take-review.sh [build folder] [display number]
# Needs Xvfb, openbox, xdotool and imagemagick. Works in a throwaway home folder with the demo
# team, so your own settings are never touched.
set -eu
. "$(dirname "$0")/lib.sh" "${1:-}" ":${2:-22}"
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
