#!/bin/bash
# Takes the screenshots of the project tree, its popup menu and the filter
# dialog under Xvfb: ./take-tree.sh [build folder] [display]
# Needs Xvfb, openbox, xdotool and imagemagick; works in a throwaway home folder
# with the demo team, logged in as ANNA, who manages both demo projects.
set -eu
. "$(dirname "$0")/lib.sh" "${1:-}" "${2:-:18}"
# The latest connection preselected and the tasks coloured, as a user would have it.
settings "Latest%20connection=str:Local demo" "Color%20tasks=1" "Show%20completed=1"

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
