#!/bin/bash
# Takes the screenshots of a selected task with its details and a filled
# timesheet, for a manager (ANNA) and for a member (LUCIA), under Xvfb:
# ./take-task.sh [build folder] [display]
# Needs Xvfb, openbox, xdotool and imagemagick; works in a throwaway home folder
# with the demo team.
set -eu
. "$(dirname "$0")/lib.sh" "${1:-}" "${2:-:19}"
settings "Latest%20connection=str:Local demo" "Color%20tasks=1"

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
