#!/bin/bash
# Takes the screenshots of the task details' attachments page (large and small icons), of
# formatted notes with their toolbar and of a report preview, in the real console under Xvfb:
# ./take-details.sh [build folder] [display]
# Needs Xvfb, openbox, xdotool and imagemagick; works in a throwaway home folder with the demo
# team. Files are attached through the real file dialog and the notes typed with the toolbar.
set -eu
. "$(dirname "$0")/lib.sh" "${1:-}" "${2:-:25}"
settings "Latest%20connection=str:Local demo" "Color%20tasks=1"
mkdir -p "$WORK/files"
for f in "Payment flow.pdf" "Error screenshot.png" "Test cards.xlsx" "Provider contract.odt" "sandbox.log"; do
    echo "sample" >"$WORK/files/$f"
done

# Clicks at a point of the main window.
at() { xdotool mousemove --window "$m" "$1" "$2" click "${3:-1}"; sleep 0.3; }

# American dates, as the report columns were laid out for.
LANG=en_US.UTF-8 "$APP" >/dev/null 2>&1 & APP_PID=$!
win "Velmora login" >/dev/null; sleep 1
xdotool type anna; xdotool key Return; sleep 2
m=$(win "Management Console")
xdotool windowsize "$m" 1000 640; xdotool windowmove "$m" 40 40; sleep 1
xdotool mousemove --window "$m" 139 280 mousedown 1 mousemove --window "$m" 200 280 mousemove --window "$m" 300 280 mouseup 1
sleep 0.5
# Web shop, the last ten days, the whole tree open.
xdotool key --window "$m" Down; sleep 1.5
xdotool key ctrl+i; win "^Filter settings$" >/dev/null; sleep 1
xdotool key alt+f; for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool key Down; done
xdotool key Return; sleep 1.5
at 150 70; xdotool key End asterisk Up asterisk Home asterisk Home; sleep 1
# "Card payment fails for amounts over 1000" and five more files.
for _ in $(seq 13); do xdotool key Down; done; sleep 1.5
for f in "Payment flow.pdf" "Error screenshot.png" "Test cards.xlsx" "Provider contract.odt" "sandbox.log"; do
    xdotool key ctrl+t; win "^Attach file$" >/dev/null; sleep 0.8
    xdotool type --delay 20 "$WORK/files/$f"; xdotool key Return; sleep 1
done
xdotool mousemove --window "$m" 900 260; sleep 0.5
framed "$m" "$OUT/attachments-large-icons.png"
at 660 560 3; xdotool key Up Return; sleep 0.5
xdotool mousemove --window "$m" 900 260; sleep 0.5
framed "$m" "$OUT/attachments-small-icons.png"

# The notes: a bold line, a bulleted list with an italic item, a centred line.
xdotool key ctrl+o; sleep 0.8
xdotool key ctrl+End Return
at 594 453; xdotool type "Before release"; xdotool key Return
at 594 453; at 758 453
xdotool type "Retest amounts 999.99, 1000 and 1000.01"; xdotool key Return
at 620 453; xdotool type "Sandbox and live keys checked"; at 620 453; xdotool key Return
xdotool type "Support told about the change"; xdotool key Return
at 758 453; at 701 453; xdotool type "Owner: TOMAS"
xdotool key Up Up Up Up; xdotool mousemove --window "$m" 900 260; sleep 0.8
framed "$m" "$OUT/notes-toolbar.png"

# The preview of the timesheet by dates.
xdotool key ctrl+p; win "Reports" >/dev/null; sleep 1
xdotool key Down; xdotool key alt+v; sleep 2
framed "$(win "^Timesheet by")" "$OUT/report-preview.png"
xdotool key Escape; sleep 0.5
