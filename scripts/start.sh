#!/usr/bin/env bash
# Builds Velmora if needed, prepares two local SQLite databases on the first run
# (an empty team database "Local" and a filled "Demo"), then starts the console.
# Arguments are passed on to the console.
#
# Without a desktop (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM) the
# console is started on a private Xvfb display, whose number is printed so that
# screenshots can be taken of it.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

say() { printf 'start: %s\n' "$*"; }
warn() { printf 'start: warning: %s\n' "$*" >&2; }
die() { printf 'start: error: %s\n' "$*" >&2; exit 1; }

# Only what is started here; the tests are built by scripts/test.sh.
bash scripts/setup.sh --app

app="$PWD/build/src/velmora"
dbtool="$PWD/build/tools/velmora-db"
[[ -x "$app" ]] || die "$app was not built"
[[ -x "$dbtool" ]] || die "$dbtool was not built"

data="${XDG_DATA_HOME:-$HOME/.local/share}/Brantle/Velmora"
mkdir -p "$data"

# A connection-string value, quoted when it holds a separator or a quote.
cs_value() {
  local v="$1" q='"'
  if [[ "$v" == *[\;\"\']* || "$v" =~ ^[[:space:]] || "$v" =~ [[:space:]]$ ]]; then
    printf '%s' "$q${v//$q/$q$q}$q"
  else
    printf '%s' "$v"
  fi
}

# prepare NAME FILE VERB: makes FILE with `velmora-db VERB` and registers it as
# NAME. An existing file is never touched; a half-made one is removed so that
# the next run tries again.
prepare() {
  local name="$1" file="$2" verb="$3" cs
  [[ -e "$file" ]] && return 0
  cs="Provider=SQLite;Data Source=$(cs_value "$file")"
  say "preparing the $name database: $file"
  if "$dbtool" "$verb" "$cs" && "$dbtool" register "$name" "$cs"; then
    return 0
  fi
  rm -f -- "$file" "$file-journal" "$file-wal" "$file-shm"
  return 1
}

prepare Local "$data/team.db" create || die "could not prepare $data/team.db"
prepare Demo "$data/demo.db" demo || warn "could not prepare the demo database; starting without it"
if [[ -e "$data/demo.db" ]]; then
  say "the Demo connection holds a sample team: log in as ANNA (manages both projects) or JONAS (a member"
  say "  who manages nothing); no password is needed for a database file."
  say "  the Local connection is empty, and its first login becomes its first member"
fi

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" || -n "${QT_QPA_PLATFORM:-}" ]]; then
  exec "$app" "$@"
fi

if ! command -v Xvfb >/dev/null; then
  cat >&2 <<'EOF'
start: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).
  Run this from a desktop session, or set DISPLAY to a running X server.
  Without a desktop, Xvfb gives the console a virtual screen:
    sudo apt-get install xvfb    (scripts/setup.sh installs it)
    xvfb-run -a -s "-screen 0 1280x800x24" build/src/velmora
EOF
  exit 1
fi

# A display number of our own rather than xvfb-run's, so that it can be printed.
n=99
while [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]]; do
  ((++n < 200)) || die "no free X display number between :99 and :199"
done
# -noreset: the server stays up when its last client (a screenshot, say) leaves.
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq 50); do
  [[ -S "/tmp/.X11-unix/X$n" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start on :$n"
  sleep 0.1
done
[[ -S "/tmp/.X11-unix/X$n" ]] || die "Xvfb did not start on :$n"

say "no DISPLAY or WAYLAND_DISPLAY: the console runs on the virtual display :$n (Xvfb)"
say "  screenshot: DISPLAY=:$n import -window root velmora.png   stop: Ctrl+C"
export DISPLAY=":$n"
rc=0
"$app" "$@" || rc=$?
exit "$rc"
