#!/usr/bin/env bash
# Screenshots of the real program for the user's guide, taken on a virtual
# screen of its own: Nimbrel starts with an empty home, downloads the real
# Canberra files (tests/data/bureau) from a server on 127.0.0.1 through its
# own "Import from BOM URLs", opens the station from the recent-files list and
# is driven with the keyboard as a user drives it. The pictures go to docs/.
#
# Usage: scripts/screenshots.sh [program]   (default: build/test/nimbrel, built when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/docs
EXE=${1:-}

for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done

if [ -z "$EXE" ]; then
  EXE=$ROOT/build/test/nimbrel
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/test --target nimbrel -j"$(nproc)" >/dev/null
fi
[ -x "$EXE" ] || { echo "no program at $EXE" >&2; exit 1; }
mkdir -p "$OUT"

WORK=$(mktemp -d /tmp/nimbrel-shots-XXXXXX)
XVFB_PID="" PROGRAM_PID="" SERVER_PID=""
cleanup() {
  for pid in "$PROGRAM_PID" "$SERVER_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "$PROGRAM_PID" "$SERVER_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

# --- a screen of our own --------------------------------------------------
DISPLAY_NUMBER=""
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then DISPLAY_NUMBER=$n; break; fi
done
[ -n "$DISPLAY_NUMBER" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb ":$DISPLAY_NUMBER" -screen 0 1920x1200x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# --- the Bureau's files on a loopback server --------------------------------
SITE=$WORK/site
serve() {  # fixture, path on the server
  mkdir -p "$SITE$(dirname "$2")"
  cp "$ROOT/tests/data/bureau/$1" "$SITE$2"
}
serve IDN60903.94926-2015-07.axf /fwo/IDN60903/IDN60903.94926.axf
serve IDN60903.94926-2016-01.json /2016/fwo/IDN60903/IDN60903.94926.json
serve IDN60903.94926-2024-01-31T1351.json /fwo/IDN60903/IDN60903.94926.json
serve IDN60903.94926-2024-01-31T1721.json /later/fwo/IDN60903/IDN60903.94926.json
mkfifo "$WORK/server-in" "$WORK/server-out"
python3 "$ROOT/tests/support/test_http_server.py" "$SITE" 600 <"$WORK/server-in" >"$WORK/server-out" &
SERVER_PID=$!
exec {SERVER_IN}>"$WORK/server-in"   # the server runs while this stays open
read -r _ PORT <"$WORK/server-out"
BASE=http://127.0.0.1:$PORT

# --- an empty home with a database folder and a URL list --------------------
export HOME=$WORK/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LANG=${SHOT_LANG:-C.UTF-8} LC_ALL=${SHOT_LANG:-C.UTF-8}
DB=$HOME/Documents/Nimbrel
mkdir -p "$DB" "$HOME/.Nimbrel"
cat >"$HOME/.Nimbrel/Nimbrel.ini" <<EOF
[INIT]
LAST_X=1180
LAST_Y=820
DATABASE_PATH=$DB
[Recent]
file1=$DB/Nimbrel-94926-Canberra.zip
EOF
# The last address answers slowly, so that the progress dialog stays up
# long enough to be seen; it then fails, as a stalled download does.
printf '%s\r\n' \
  "$BASE/fwo/IDN60903/IDN60903.94926.axf" \
  "$BASE/2016/fwo/IDN60903/IDN60903.94926.json" \
  "$BASE/fwo/IDN60903/IDN60903.94926.json" \
  "$BASE/later/fwo/IDN60903/IDN60903.94926.json" \
  "$BASE/stall?seconds=6" >"$DB/BOM_URL_List.txt"

# --- helpers ------------------------------------------------------------
find_window() {  # exact title, seconds to wait; prints the window id
  local id=""
  for _ in $(seq $(( $2 * 10 ))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() {  # exact title, seconds to wait
  for _ in $(seq $(( $2 * 10 ))); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
keys() {  # window, keys...
  local window=$1; shift
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.3; done
}
shot() {  # window whose area is taken, file name in docs/
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/$2"
  echo "saved docs/$2 (${WIDTH}x${HEIGHT})"
}
# Closes every visible window but the main one (boxes left by a run) with Return.
close_boxes() {
  for _ in $(seq 10); do
    local other=""
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      [ "$id" = "$MAIN" ] && continue
      other=$id
    done
    [ -z "$other" ] && return 0
    keys "$other" Return
    sleep 0.5
  done
}

# --- the run --------------------------------------------------------------
"$EXE" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
PROGRAM_PID=$!
MAIN=$(find_window Nimbrel 30) || { echo "the main window did not appear" >&2; cat "$WORK/stderr.txt" >&2; exit 1; }
sleep 1

# Tools > Import from BOM URLs (the menu's last item), then the progress dialog.
keys "$MAIN" alt+t Down Down Down Down Return
find_window Progress 10 >/dev/null || { echo "no progress dialog" >&2; exit 1; }
sleep 2
shot "$MAIN" progress-dialog.png
gone Progress 60 || { echo "the run did not end" >&2; exit 1; }
sleep 1
close_boxes

# File > Recent Database Files > 1: the Canberra station and its chart.
keys "$MAIN" alt+f r 1
sleep 3
# The last days of the station: type the start date into its field (the
# field's place in the window's layout), then Tab on.
xdotool mousemove --window "$MAIN" 80 232 click 1
sleep 0.5
keys "$MAIN" ctrl+a
xdotool type --delay 50 "${SHOT_START_DATE:-01/28/2024}"
keys "$MAIN" Tab
sleep 2
# A click in the plot places the cursor with its readout (and leaves the
# date fields, whose calendar would otherwise keep the keyboard).
xdotool mousemove --window "$MAIN" 745 450 click 1
sleep 1
shot "$MAIN" main-window.png

# The same chart in a large window, the cursor on its last columns, where
# the readout has to stay clear of the right-hand axis.
xdotool windowmove "$MAIN" 0 0
xdotool windowsize "$MAIN" 1900 1150
sleep 2
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove --window "$MAIN" $(( WIDTH - 210 )) $(( HEIGHT / 2 )) click 1
sleep 1
shot "$MAIN" main-window-large.png
xdotool windowsize "$MAIN" 1180 820
sleep 2

# View > Preferences...: the view options, when the program has them.
keys "$MAIN" alt+v p
if OPTIONS=$(find_window 'Nimbrel View Options' 5); then
  sleep 1
  shot "$OPTIONS" view-options.png
  keys "$OPTIONS" Escape
  gone 'Nimbrel View Options' 5 || true
else
  echo "no view-options dialog: docs/view-options.png not taken"
  keys "$MAIN" Escape Escape
fi

# Help > About Nimbrel...
keys "$MAIN" alt+h a
if ABOUT=$(find_window 'About Nimbrel\.\.\.' 5); then
  sleep 1
  shot "$ABOUT" about-box.png
  keys "$ABOUT" Return
  gone 'About Nimbrel\.\.\.' 5 || true
else
  echo "no about box: docs/about-box.png not taken"
  keys "$MAIN" Escape Escape
fi

# Close with Alt+F4 as a user does.
close_boxes
keys "$MAIN" alt+F4
for _ in $(seq 100); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PROGRAM_PID" 2>/dev/null; then
  echo "the program did not end on Alt+F4" >&2
  exit 1
fi
wait "$PROGRAM_PID" || { echo "the program ended with an error" >&2; exit 1; }
PROGRAM_PID=""
if grep -E 'Gtk-|GLib-|Gdk-|CRITICAL|WARNING' "$WORK/stderr.txt" >&2; then
  echo "the program wrote toolkit warnings (above)" >&2
fi
