#!/usr/bin/env bash
# End-to-end test of kellayout-edit in a real window.
#
# Starts a private X server (Xvfb), runs the editor on a copy of the sample
# page and drives it with xdotool: a band over empty page, a press elsewhere
# that turns the band into a region, a click on a region and Delete, Ctrl+S.
# Checks the saved XML, that a screenshot of the window's view area equals the
# headless snapshot of the same gestures pixel for pixel, and that the
# recovery file comes and goes. Then a crash: the editor is killed after a
# change, started again, offers the recovery file, and the restored change
# is saved. Last, the editor started on an image whose page file exists
# refuses to save over that file and says so in a message box.
#
# usage: window_e2e.sh EDITOR SAMPLES_DIR WORK_DIR
set -euo pipefail

editor=$1
samples=$2
work=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
note() { echo "-- $*"; }

for tool in Xvfb xdotool xwd convert compare identify; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages xvfb, xdotool, x11-apps, imagemagick)"
done
[ -x "$editor" ] || fail "no editor at $editor"

rm -rf "$work"
mkdir -p "$work"
for run in window headless crash refuse; do
  mkdir -p "$work/$run"
  cp "$samples/sample-page.xml" "$samples/sample-page.png" "$work/$run/"
done

# ---- a private X server on a free display ------------------------------------
xvfb_pid=""
editor_pid=""
watchdog=""
cleanup() {
  if [ -n "$watchdog" ]; then kill "$watchdog" 2>/dev/null || true; fi
  if [ -n "$editor_pid" ] && kill -0 "$editor_pid" 2>/dev/null; then kill -9 "$editor_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM
# The whole test stops after 150 s whatever hangs, and still cleans up.
(
  # The sleep holds none of the test's output open, so that ctest does not
  # wait for it once the test is over.
  sleep 150 </dev/null >/dev/null 2>&1 &
  nap=$!
  trap 'kill $nap 2>/dev/null; exit 0' TERM
  wait $nap
  echo "FAIL: the test took longer than 150 s" >&2
  kill -TERM $$
) &
watchdog=$!

# Xvfb picks the display number itself and writes it to fd 3 once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$work/xvfb.log" 2>&1 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11
note "X server on $DISPLAY"

pause() { sleep 0.15; }

# ---- helpers -----------------------------------------------------------------
start_editor() { # PAGE LOG
  "$editor" "$1" >"$2" 2>&1 &
  editor_pid=$!
}

find_window() { # TITLE -> the id of the shown top-level window with exactly that title
  # Not "xdotool search --name": it cannot read a title stored as UTF8_STRING
  # only, as SDL's message boxes store theirs. List the windows and compare.
  local id
  for _ in $(seq 200); do
    for id in $( (xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null
                  xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null) | sort -u); do
      if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  fail "no window titled \"$1\" appeared"
}

wait_for() { # WHAT COMMAND... (polls for up to 10 s)
  local what=$1
  shift
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $what"
}

title_is() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }
exists() { [ -e "$1" ]; }
missing() { [ ! -e "$1" ]; }
exited() { ! kill -0 "$1" 2>/dev/null; }

# The gestures, once as xdotool events and once as the headless script. Points
# are in client coordinates; at the start the view shows the page at 50%.
BAND=(400 30 480 50 560 75)  # press, move, move+release: right of the heading
ELSEWHERE=(20 400)           # left margin: the pending band becomes a region
VICTIM=(450 180)             # inside r_column2
VICTIM_ID=r_column2

drag() { # WINDOW X0 Y0 XM YM X1 Y1
  local w=$1
  xdotool mousemove --window "$w" "$2" "$3"; pause
  xdotool mousedown 1; pause
  xdotool mousemove --window "$w" "$4" "$5"; pause
  xdotool mousemove --window "$w" "$6" "$7"; pause
  xdotool mouseup 1; pause
}
click() { # WINDOW X Y
  xdotool mousemove --window "$1" "$2" "$3"; pause
  xdotool mousedown 1; pause
  xdotool mouseup 1; pause
}
key() { # KEYS, to the focused window
  xdotool key "$1"
  pause
}

cat >"$work/gestures.kls" <<SCRIPT
# The gestures of the window run.
press ${BAND[0]} ${BAND[1]}
move ${BAND[2]} ${BAND[3]}
move ${BAND[4]} ${BAND[5]}
release ${BAND[4]} ${BAND[5]}
press ${ELSEWHERE[0]} ${ELSEWHERE[1]}
release ${ELSEWHERE[0]} ${ELSEWHERE[1]}
press ${VICTIM[0]} ${VICTIM[1]}
release ${VICTIM[0]} ${VICTIM[1]}
key Delete
key ctrl+s
SCRIPT

# ---- the headless run ----------------------------------------------------------
note "headless replay"
"$editor" --script "$work/gestures.kls" --snapshot "$work/headless.png" "$work/headless/sample-page.xml" \
  >"$work/headless.log" 2>&1 || { cat "$work/headless.log" >&2; fail "the headless replay failed"; }

# ---- the window run ------------------------------------------------------------
note "window run"
page="$work/window/sample-page.xml"
recovery="$page.kelrecover"
start_editor "$page" "$work/window.log"
win=$(find_window "sample-page.xml - kellayout-edit")
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
pause

drag "$win" "${BAND[@]}"
click "$win" "${ELSEWHERE[@]}"
wait_for "the title to show unsaved changes" title_is "$win" "sample-page.xml* - kellayout-edit"
wait_for "the recovery file after the first change" exists "$recovery"
click "$win" "${VICTIM[@]}"
key Delete
key ctrl+s
wait_for "the title to show the save" title_is "$win" "sample-page.xml - kellayout-edit"
wait_for "the recovery file to go after the save" missing "$recovery"

# The window's view area against the headless snapshot; a repaint may still
# be on its way, so look a few times before failing.
read -r view_w view_h < <(identify -format '%w %h\n' "$work/headless.png")
same=""
for attempt in 1 2 3 4 5 6; do
  sleep 0.3
  xwd -silent -id "$win" -out "$work/window.xwd"
  convert "$work/window.xwd" "$work/window.png"
  read -r win_w win_h < <(identify -format '%w %h\n' "$work/window.png")
  [ "$win_w" -eq "$view_w" ] && [ "$win_h" -gt "$view_h" ] ||
    fail "the window is ${win_w}x${win_h}; the view is ${view_w}x${view_h} with the status line below"
  convert "$work/window.png" -crop "${view_w}x${view_h}+0+0" +repage -alpha off "$work/window-view.png"
  diff_pixels=$(compare -metric AE "$work/window-view.png" "$work/headless.png" "$work/difference.png" 2>&1 || true)
  if [ "$diff_pixels" = "0" ]; then
    same=yes
    break
  fi
  note "attempt $attempt: $diff_pixels pixels differ"
done
[ -n "$same" ] || fail "the window's view differs from the headless snapshot in $diff_pixels pixels (see $work/difference.png)"
note "window view = headless snapshot (${view_w}x${view_h})"

key ctrl+q
wait_for "the editor to quit" exited "$editor_pid"
wait "$editor_pid" || fail "the editor exited with $?"
editor_pid=""
missing "$recovery" || fail "the recovery file stayed after a clean quit"

# ---- the saved XML ---------------------------------------------------------------
saved="$page"
grep -q "id=\"$VICTIM_ID\"" "$samples/sample-page.xml" || fail "the sample has no $VICTIM_ID"
! grep -q "id=\"$VICTIM_ID\"" "$saved" || fail "$VICTIM_ID is still in the saved page"
! grep -q "regionRef=\"$VICTIM_ID\"" "$saved" || fail "the reading order still names $VICTIM_ID"
count() { grep -c '<TextRegion ' "$1" || true; }
[ "$(count "$saved")" -eq "$(count "$samples/sample-page.xml")" ] ||
  fail "expected one text region gone and one new: $(count "$samples/sample-page.xml") -> $(count "$saved")"
new_id=$(grep -o 'id="kr[^"]*"' "$saved" | head -n1 | sed 's/id="\(.*\)"/\1/')
[ -n "$new_id" ] || fail "no new region in the saved page"
points=$(grep -A1 "id=\"$new_id\"" "$saved" | grep -o 'points="[^"]*"' | sed 's/points="\(.*\)"/\1/')
# The band, in image pixels at 50%: about (800,60)-(1120,150).
read -r x0 y0 x1 y1 < <(echo "$points" | tr ', ' '  ' | awk '{print $1, $2, $5, $6}')
near() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }
near "$x0" $((BAND[0] * 2)) && near "$y0" $((BAND[1] * 2)) && near "$x1" $((BAND[4] * 2)) && near "$y1" $((BAND[5] * 2)) ||
  fail "the new region $new_id has points \"$points\""
# Everything else as the headless run saved it (the time stamp aside).
diff <(grep -v LastChange "$saved") <(grep -v LastChange "$work/headless/sample-page.xml") >"$work/xml.diff" ||
  fail "the window run and the headless run saved different pages (see $work/xml.diff)"
note "saved page: $VICTIM_ID deleted, $new_id at $points"

# ---- a crash and the recovery ------------------------------------------------------
note "crash and recovery"
page="$work/crash/sample-page.xml"
recovery="$page.kelrecover"
touch -d '1 hour ago' "$page"
start_editor "$page" "$work/crash-1.log"
win=$(find_window "sample-page.xml - kellayout-edit")
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
pause
drag "$win" "${BAND[@]}"
click "$win" "${ELSEWHERE[@]}"
wait_for "the recovery file before the crash" exists "$recovery"
kill -9 "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=""
cmp -s "$page" "$samples/sample-page.xml" || fail "the page changed without a save"

start_editor "$page" "$work/crash-2.log"
ask=$(find_window "Restore unsaved changes?")
xdotool windowfocus --sync "$ask" 2>/dev/null || xdotool windowfocus "$ask"
pause
xdotool key Return
win=$(find_window "sample-page.xml* - kellayout-edit")
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
pause
key ctrl+s
wait_for "the restored page to be saved" title_is "$win" "sample-page.xml - kellayout-edit"
wait_for "the recovery file to go after the save" missing "$recovery"
key ctrl+q
wait_for "the editor to quit" exited "$editor_pid"
wait "$editor_pid" || fail "the editor exited with $? after the recovery"
editor_pid=""
grep -q 'id="kr' "$page" || fail "the restored region was not saved"
grep -q "id=\"$VICTIM_ID\"" "$page" || fail "the recovery lost $VICTIM_ID"

# ---- an image whose page file exists ------------------------------------------------
note "a new page of an image leaves the existing page file alone"
page="$work/refuse/sample-page.xml"
start_editor "$work/refuse/sample-page.png" "$work/refuse.log"
win=$(find_window "sample-page.xml - kellayout-edit")
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
pause
key ctrl+s
box=$(find_window "Save failed")
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
pause
xdotool key Return
gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1; }
wait_for "the message box to close" gone "$box"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
pause
key ctrl+q
wait_for "the editor to quit" exited "$editor_pid"
wait "$editor_pid" || fail "the editor exited with $? after the refused save"
editor_pid=""
cmp -s "$page" "$samples/sample-page.xml" || fail "the editor wrote over a page file it did not open"

echo "window end-to-end test passed"
