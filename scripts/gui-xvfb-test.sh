#!/usr/bin/env bash
# Drives corvane-gui on a private Xvfb display with xdotool: the start help and the window's
# geometry, drops (off the board, illegal, legal) and the engine's reply with its titles, menus by
# the space bar and by shortcuts, flip and sizes, the two check-box items (the book's mark after
# three searches without a book move), set-up and a mate, Move Now, save -> new game -> load,
# names typed at a person's pace into the three file dialogues, the titles after New Game, Setup
# Board and Undo while pondering, the exported text, Escape, Hint, Autoplay and its stop, the
# Search Output window (the search's lines without a log file) and the licence window, a
# test-suite run without a window, and Quit with status 0; nothing may reach standard output once
# the window is up. Also the titles of an ended game after Load Game, Setup Board and Undo, the
# players after Undo, the window's own clock when search.par or the command line ask for
# xboard mode, a won tablebase ending played out to mate, drags begun with a press that pops up
# a menu (the busy menu while the engine searches, the ponder and main menus, a key's menu with a
# piece held), whose releases choose nothing, and the question before Save Game or Export PGN
# replaces a file.
#   scripts/gui-xvfb-test.sh [path/to/corvane-gui]
# Works with the Release and the sanitizer build (scripts/gui-lsan.supp names the font library's
# cache). Needs Xvfb, xdotool, ImageMagick (import, convert, compare), and g++ with fltk-config
# for the clipboard reader scripts/gui-clipboard.cpp. Every check waits for the state it looks
# for (a title, a window, an image, a file) with a generous time-out, and one that something did
# not happen looks only once the program has taken in every input before it, so that a busy
# machine changes no verdict. The script ends only the processes it started, by their ids. Exit
# status 0 when every check passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
gui=$(realpath "${1:-$root/build/release/learn/corvane-gui}")
IM=/usr/bin
work=$(mktemp -d /tmp/corvane-gui-test.XXXXXX)
pids=()
failures=0

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The whole run has ten minutes. The watchdog's sleep goes with it when the run ends first, so
# that nothing of the run holds its output open (a caller reading it to the end would wait).
(
  sleep 600 >/dev/null 2>&1 &
  nap=$!
  trap 'kill $nap 2>/dev/null; exit 0' TERM
  wait $nap && { echo "gui test: time-out" >&2; kill -TERM $$; }
) &
pids+=($!)

fail() {
  echo "FAIL: $* (title: $(xdotool getwindowname "$W" 2>/dev/null))"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  while ((SECONDS <= end)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

[ -x "$gui" ] || { echo "no program at $gui"; exit 2; }
# A tablebase folder named in the user's environment reaches no window of the test.
unset NALIMOV_PATH
# A home folder of the test's own, where the names that begin with "~/" go.
mkdir -p "$work/home"
export HOME=$work/home
# In a sanitizer build, the font library's process-long cache is not a leak of ours.
export LSAN_OPTIONS="suppressions=$root/scripts/gui-lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A copy of its own, so that the program directory, where the file dialogues start and their
# default names stand, is the test's.
mkdir -p "$work/bin"
cp "$gui" "$work/bin/corvane-gui"
gui=$work/bin/corvane-gui
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
pids+=($xvfb_pid)
wait_for 10 test -s "$work/display" || { echo "Xvfb did not start"; exit 2; }
export DISPLAY=:$(head -n1 "$work/display")
# Reads the X clipboard: how the test sees the text of the Search Output window.
g++ -std=c++17 -o "$work/clipboard" "$root/scripts/gui-clipboard.cpp" $(fltk-config --cxxflags --ldflags) ||
  { echo "cannot build the clipboard reader"; exit 2; }

W=
gui_pid=
title() { xdotool getwindowname "$W" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
title_matches() { [[ "$(title)" =~ $1 ]]; }
running() { kill -0 "$gui_pid" 2>/dev/null; }
geometry_is() { xdotool getwindowgeometry "$W" | grep -q "Geometry: $1"; }
visible_named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Visible top-level windows other than the root and the board window.
dialog_shown() {
  local w
  for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$w" = "$W" ] && continue
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 1280x1024" && continue
    return 0
  done
  return 1
}
no_dialog() { ! dialog_shown; }
# The geometry of the shown window other than the root and the board window.
dialog_geometry() {
  local w
  for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$w" = "$W" ] && continue
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 1280x1024" && continue
    xdotool getwindowgeometry "$w" 2>/dev/null | grep 'Geometry:'
    return 0
  done
  return 1
}
# A window other than a file dialogue is shown: the alert that follows one.
alert_shown() { dialog_shown && ! visible_named '^(Load Game|Save Game|Export PGN)$'; }
# A window of another size than $1 is shown: the alert that follows a question in a window of
# that size (the toolkit shows both in one window).
other_dialog_shown() { local g; g=$(dialog_geometry) && [ "$g" != "$1" ]; }
shown_or_ended() { dialog_shown || ! running; }
shot() { $IM/import -window "$W" "$work/$1.png"; }
same_shot() {
  local n
  n=$($IM/compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)
  [ "$n" = "0" ]
}
differ_shot() { ! same_shot "$1" "$2"; }
# Takes the shot $2 and compares it with the earlier one $1: for a wait until the board shows
# what it should.
shows_same() { shot "$2" && same_shot "$1" "$2"; }
shows_other() { shot "$2" && differ_shot "$1" "$2"; }
# A shot to compare later ones with: taken again until two in a row are alike, so that no drawing
# is under way.
steady_shot() {
  local i
  shot "$1"
  for ((i = 0; i < 50; i++)); do
    sleep 0.2
    $IM/import -window "$W" "$work/$1.next.png"
    if same_shot "$1" "$1.next"; then rm -f "$work/$1.next.png"; return 0; fi
    mv "$work/$1.next.png" "$work/$1.png"
  done
}
# The colour of one pixel of a screenshot.
pixel() { $IM/convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
# The centre of square (file 0..7, rank 0..7) on the unflipped board at the start size.
sx() { echo $((6 + 69 * $1 + 30)); }
sy() { echo $((6 + 69 * (7 - $1) + 30)); }
drag() {  # drag x1 y1 x2 y2, window coordinates
  xdotool mousemove --window "$W" "$1" "$2" mousedown 1
  xdotool mousemove --window "$W" $((($1 + $3) / 2)) $((($2 + $4) / 2))
  xdotool mousemove --window "$W" "$3" "$4" mouseup 1
  sleep 0.3
}
point() { xdotool mousemove --window "$W" 200 200; }
key() { point; xdotool key "$@"; sleep 0.3; }
# Returns once the program has taken in every input sent so far and drawn what follows from it:
# it handles its input in order, so the menu that the space bar pops up comes after all of it.
# For the checks that something did not happen. The board is drawn again where the menu was, so
# a shot after it waits until it shows what it should: what has happened by then stays.
settled() {
  point; xdotool key space
  wait_for 60 dialog_shown || fail "no menu after the space bar"
  xdotool key Escape
  wait_for 60 no_dialog || fail "the menu stayed open after Escape"
}
# Chooses item n (1 = first) of the menu the space bar pops up.
menu_item() {
  key space
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
  sleep 0.3
}
# Types text into the dialogue that has the keyboard and accepts it.
answer() {
  wait_for 60 dialog_shown || { fail "no dialogue for: $1"; return; }
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
  wait_for 60 no_dialog || fail "dialogue stayed open after: $1"
}

# Types a name over the one the file dialogue offers, a key every 120 ms as a person types, and
# accepts it with Return.
type_name() {
  wait_for 60 dialog_shown || { fail "no file dialogue for: $1"; return; }
  sleep 0.5
  xdotool type --delay 120 "$1"
  xdotool key Return
  wait_for 60 no_dialog || fail "file dialogue stayed open after: $1"
}
# The menu the space bar pops up, as an image of its own (it pops up at the image size, 64 pixels
# into the window).
menu_shot() {
  point; xdotool key space
  wait_for 60 dialog_shown || fail "no menu for the image $1"
  local i
  $IM/import -window root -crop 196x396+68+88 "$work/$1.png"
  for ((i = 0; i < 50; i++)); do
    sleep 0.2
    $IM/import -window root -crop 196x396+68+88 "$work/$1.next.png"
    same_shot "$1" "$1.next" && break
    mv "$work/$1.next.png" "$work/$1.png"
  done
  rm -f "$work/$1.next.png"
  xdotool key Escape
  wait_for 60 no_dialog || fail "the menu stayed open after Escape"
}
# Waits for the engine's search that has begun to end, and stops the pondering that may follow.
engine_done() {
  wait_for 60 bash -c "! xdotool getwindowname $W | grep -q 'Computer Thinking'" || return 1
  if title_matches 'Pondering'; then menu_item 1; wait_for 60 bash -c "! xdotool getwindowname $W | grep -q Pondering"; fi
  return 0
}

# Accepts the file dialogue's default name (in the program directory).
accept_default() {
  wait_for 60 dialog_shown || { fail "no file dialogue"; return; }
  sleep 0.5
  xdotool key Return
  wait_for 60 no_dialog || fail "file dialogue stayed open"
}

# What a start that showed no window leaves to go by: whether the program and the display server
# still run (with the program's exit status if it ended), and the ends of what each printed.
why_no_window() {
  if running; then echo "  the program is still running"
  else wait "$gui_pid"; echo "  the program ended with status $?"; fi
  if kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "  Xvfb is running on $DISPLAY, showing $(xdotool search --onlyvisible --name ".*" 2>/dev/null | wc -l) windows"
  else echo "  Xvfb has ended"; fi
  local f
  for f in stderr stdout xvfb.log; do
    [ -s "$work/$f" ] && { echo "  -- $f:"; tail -n 20 "$work/$f" | sed 's/^/  /'; }
  done
}

start_gui() {
  ( cd "$work/run" && exec "$gui" "$@" >"$work/stdout" 2>"$work/stderr" ) &
  gui_pid=$!
  pids+=($gui_pid)
  W=
  # The first start on a machine may build the font cache, which on a busy two-core machine has
  # taken more than 15 s: a generous bound, which a working program never comes near.
  wait_for 90 shown_or_ended
  dialog_shown || { fail "no start help"; why_no_window; return 1; }
  check "the start help comes before the board window" bash -c "! xdotool search --onlyvisible --name '^Corvane' >/dev/null"
  xdotool key Return
  wait_for 60 visible_named '^Corvane$' || { fail "no board window"; why_no_window; return 1; }
  W=$(xdotool search --onlyvisible --name '^Corvane$' | head -n1)
  : >"$work/stdout.mark"
  steady_shot start_gui
}

mkdir -p "$work/run"
touch "$work/run/search.par"   # no complaint about a missing parameter file

# ---- a test-suite run ends before any window, and needs no display -------------------------
( cd "$work/run" && DISPLAY= timeout 120 "$gui" test "$root/tests/data/certain.epd" suite.txt 0.2 \
    >"$work/suite.out" 2>&1 )
check "the test argument runs the suite and ends with status 0" test "$?" = 0
check "the suite's results are written" test -s "$work/run/suite.txt"

# ---- start, geometry, drops -------------------------------------------------------------
start_gui || exit 1
check "window opens at 557x557" wait_for 60 geometry_is 557x557
check "title is Corvane" title_is "Corvane"
steady_shot start
# a8 (top left) light, a1 dark; the a1 rook's body is white.
check "top-left square is light" test "$(pixel start 40 12)" = "$(pixel start 109 81)"
check "a1 and a8 differ in colour" test "$(pixel start 50 547)" != "$(pixel start 50 12)"
menu_shot menu_start   # both check-box items marked

drag "$(sx 4)" "$(sy 1)" 700 300           # e2 off the board
settled
check "off-board drop makes no move" title_is "Corvane"
xdotool mousemove --window "$W" "$(sx 4)" "$(sy 3)" click 1; sleep 0.3   # a later click on e4
settled
check "a later click makes no move" title_is "Corvane"
check "board unchanged after off-board drop" wait_for 60 shows_same start after_offboard
drag "$(sx 4)" "$(sy 6)" "$(sx 4)" "$(sy 4)"   # Black's e7-e5 with White to move
drag "$(sx 4)" "$(sy 1)" "$(sx 4)" "$(sy 5)"   # e2-e6
drag "$(sx 4)" "$(sy 1)" "$(sx 4)" "$(sy 1)"   # onto its own square
settled
check "illegal drops make no move" title_is "Corvane"
check "board unchanged after illegal drops" wait_for 60 shows_same start after_illegal

# Two-second moves, then e2-e4: thinking, then the reply.
key t; xdotool key Down Down Return; sleep 0.3
drag "$(sx 4)" "$(sy 1)" "$(sx 4)" "$(sy 3)"
check "thinking title after e4" wait_for 60 title_is "Corvane -Black-to-Move- Last Move: e4, Computer Thinking..."
replied() { title_matches '^Corvane -White-to-Move- Last Move: [^ ]+( \(Pondering Next Move\)|, Check!)?$'; }
pondering() { title_matches '^Corvane -White-to-Move- Last Move: [^ ]+ \(Pondering Next Move\)$'; }
check "the engine answers" wait_for 60 replied

# The engine ponders when its search predicted a reply; quiet developing moves until it does,
# at least one, so that the engine has searched three times without a book move by d4's answer.
for move in "6 0 5 2" "1 0 2 2" "6 1 6 2" "1 1 1 2"; do   # Nf3, Nc3, g3, b3
  set -- $move
  drag "$(sx "$1")" "$(sy "$2")" "$(sx "$3")" "$(sy "$4")"
  wait_for 60 replied || break
  wait_for 5 pondering && break
done
check "pondering title after a reply" pondering

# A move while pondering is answered at once: d2-d4 (or d2-d3 when d4 is taken).
drag "$(sx 3)" "$(sy 1)" "$(sx 3)" "$(sy 3)"
title_matches 'Last Move: d4' || drag "$(sx 3)" "$(sy 1)" "$(sx 3)" "$(sy 2)"
check "a move made while pondering is answered" wait_for 60 title_matches 'Computer Thinking'
check "... and the engine replies" wait_for 60 replied

# Menus: "Stop Pondering" by the space bar, flip and sizes by shortcuts.
if pondering; then
  menu_item 1
  check "Stop Pondering ends pondering" wait_for 60 title_matches '^Corvane -White-to-Move- Last Move: [^ ]+$'
else
  echo "note: the engine did not ponder after its last reply; Stop Pondering not tried"
fi
steady_shot before_flip
key f
check "flip changes the board" wait_for 60 shows_other before_flip flipped
key f
check "flip twice restores the board" wait_for 60 shows_same before_flip unflipped
key minus; check "smaller board 484" wait_for 60 geometry_is 484x484
for i in 1 2 3 4 5; do key minus; done
settled
check "smallest board 265 and no further" wait_for 60 geometry_is 265x265
for i in $(seq 9); do key plus; done
settled
check "largest board 953 and no further" wait_for 60 geometry_is 953x953
for i in 1 2 3 4; do key minus; done
check "back at 557" wait_for 60 geometry_is 557x557

# The check-box items: marks toggle, the divider stays, twice gives the start again. Only the
# menu itself is compared (it pops up at the image size, 64 pixels into the window).
if pondering; then menu_item 1; wait_for 60 title_matches 'Last Move: [^ ]+$'; fi
menu_shot menu0
# Three searches found no book move (there is no book): the engine has switched its book off, and
# the menu shows it; choosing the item turns the book on again, with its mark.
check "the book's mark is gone after three searches without a book move" differ_shot menu_start menu0
menu_item 17; menu_shot menu_book
check "choosing Use Opening Book then marks it" same_shot menu_start menu_book
menu_item 17
menu_item 16; menu_item 17
menu_shot menu1
menu_item 16; menu_item 17
menu_shot menu2
check "toggling both items once changes the menu" differ_shot menu0 menu1
check "toggling both items twice restores marks and divider" same_shot menu0 menu2

# ---- save, new game, load -------------------------------------------------------------
steady_shot saved_board
saved_title=$(title)
menu_item 2; accept_default
check "saved game written" wait_for 60 test -s "$work/bin/game.sgf"
menu_item 1
check "new game shows the start position" wait_for 60 shows_same start new_board
check "new game shows the start title" wait_for 60 title_is "Corvane"
menu_item 3; accept_default
check "load restores the board" wait_for 60 shows_same saved_board loaded_board
check "load sets the title" wait_for 60 title_is "${saved_title}"

# Names typed into the dialogues: a new name in the offered folder, and a whole path.
menu_item 2; type_name typed.sgf
check "a typed name saves the game there" wait_for 60 test -s "$work/bin/typed.sgf"
menu_item 1
check "New Game gives the start title" wait_for 60 title_is "Corvane"
key m   # the engine moves first in the new game
check "the first thinking title of a new game names no last move" \
  wait_for 60 title_is "Corvane -White-to-Move-, Computer Thinking..."
engine_done || fail "the engine's first move of the new game did not end"
menu_item 3; type_name typed.sgf
check "a typed name loads that game" wait_for 60 shows_same saved_board typed_board
check "... with its title" wait_for 60 title_is "${saved_title}"
menu_item 4; type_name one.pgn
check "a typed name exports the game there" wait_for 60 grep -qx '\[Event: Chess Match \]' "$work/bin/one.pgn"
menu_item 4; type_name "$work/run/whole path.pgn"
check "a typed path exports the game there" wait_for 60 grep -qx '\[Event: Chess Match \]' "$work/run/whole path.pgn"
stray=$(ls "$work/bin" "$work/run" | grep -vE '^(|/.*:|corvane-gui|game\.(sgf|pgn)|typed\.sgf|one\.pgn|whole path\.pgn|search\.par|score\.par|suite\.txt)$')
check "typing leaves no other files" test -z "$stray"
[ -z "$stray" ] || echo "other files: $stray"
# Only "~" alone or "~/" names the home folder, and a backslash is a character of a name: both
# of these names are in the program folder, which the dialogues list, not in the working folder.
menu_item 2; type_name '~z.sgf'
check "a name beginning with ~ (not ~/) is saved in the program folder" test -s "$work/bin/~z.sgf"
menu_item 4; type_name '\y.pgn'
check "a name beginning with a backslash is exported in the program folder" \
  grep -qx '\[Event: Chess Match \]' "$work/bin/\\y.pgn"
check "... and neither went to the working folder" \
  test ! -e "$work/run/~z.sgf" -a ! -e "$work/run/\\y.pgn"
menu_item 1
check "New Game before loading ~z.sgf" wait_for 5 title_is "Corvane"
menu_item 3; type_name '~z.sgf'
board_like() { shot "$2"; same_shot "$1" "$2"; }
check "Load Game takes ~z.sgf from the program folder" wait_for 5 board_like saved_board tilde_board
rm -f "$work/bin/~z.sgf" "$work/bin/\\y.pgn"
# The OK button takes the name field as it stands, where Enter lets the chooser expand the home
# folder's "~": "~/" names the home folder there too, and "~" alone names no file of the working
# folder (the home folder itself, which is refused).
click_ok() {
  local d w h
  d=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$d" ] || { fail "no $1 dialogue to press OK in"; return 1; }
  read -r w h < <(xdotool getwindowgeometry "$d" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  xdotool mousemove --window "$d" $((w - 142)) $((h - 23)) click 1
}
menu_item 2
wait_for 10 visible_named '^Save Game$' && sleep 0.5
xdotool type --delay 120 '~/ok.sgf'; click_ok 'Save Game'
check "OK saves a name beginning with ~/ in the home folder" wait_for 10 test -s "$work/home/ok.sgf"
wait_for 10 no_dialog || { fail "a dialogue stayed open after OK on ~/ok.sgf"; xdotool key Return; }
menu_item 2
wait_for 10 visible_named '^Save Game$' && sleep 0.5
xdotool type --delay 120 '~'; click_ok 'Save Game'
home_refused() { ! visible_named '^(Save Game|Replace File\?)$' && dialog_shown; }
check "OK on ~ alone names the home folder, which is refused, not offered for replacing" \
  wait_for 10 home_refused
xdotool key Return; wait_for 10 no_dialog
check "... and nothing is saved in the working folder" test ! -e "$work/run/~"
printf 'garbage that is no saved game' >"$work/bin/game.sgf"
menu_item 3
wait_for 60 dialog_shown && sleep 0.5; xdotool key Return
check "a damaged file is refused with an alert" wait_for 60 alert_shown
xdotool key Return; wait_for 60 no_dialog
settled
check "a refused load leaves the board" wait_for 60 shows_same saved_board after_bad

# ---- Save Game and Export PGN ask before they replace a file ------------------------------
# The dialogues open in the program folder, beside the score and parameter files: a name taken by
# a file is written only when the question that follows is answered Yes. No, the default, takes
# Enter; Escape answers No as well.
asked_to_replace() { visible_named '^Replace File\?$'; }
# Chooses item $1 of the menu, types the name $2 in its file dialogue, and waits for the question.
ask_to_replace() {
  menu_item "$1"
  wait_for 10 visible_named '^(Save Game|Export PGN)$' || { fail "no file dialogue for $2"; return 1; }
  sleep 0.5
  xdotool type --delay 120 "$2"
  xdotool key Return
  wait_for 20 asked_to_replace || { fail "no question before $2 is replaced"; return 1; }
}
# Answers the question with the key $1, or with a click on its Yes button.
answer_question() {
  if [ "$1" = Yes ]; then
    local q w h
    q=$(xdotool search --onlyvisible --name '^Replace File\?$' | head -n1)
    read -r w h < <(xdotool getwindowgeometry "$q" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    xdotool mousemove --window "$q" $((w - 155)) $((h - 21)) click 1
  else
    xdotool key "$1"
  fi
  wait_for 20 no_dialog || fail "the question stayed open after $1"
}
for name in keep.sgf keep.pgn; do printf 'a file of the user\n' >"$work/bin/$name"; done
cp "$work/bin/keep.sgf" "$work/kept"
for how in Escape Return; do
  ask_to_replace 2 keep.sgf && answer_question "$how"
  settled
  check "Save Game over a file, answered with $how, leaves the file as it was" cmp -s "$work/kept" "$work/bin/keep.sgf"
done
ask_to_replace 4 keep.pgn && answer_question Escape
settled
check "Export PGN over a file, answered with Escape, leaves the file as it was" cmp -s "$work/kept" "$work/bin/keep.pgn"
ask_to_replace 2 keep.sgf && answer_question Yes
saved_over() { [ "$(head -c 4 "$work/bin/keep.sgf")" = CVSG ]; }
check "Save Game over a file, answered Yes, replaces it with the game" wait_for 20 saved_over
ask_to_replace 4 keep.pgn && answer_question Yes
check "Export PGN over a file, answered Yes, replaces it with the game" \
  wait_for 20 grep -qx '\[Event: Chess Match \]' "$work/bin/keep.pgn"
rm -f "$work/bin/keep.sgf" "$work/bin/keep.pgn" "$work/kept"

# ---- an alert naming a long file stays on the screen ---------------------------------------
# The visible window that is neither the board nor the file dialogue, and its place and size.
alert_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$w" = "$W" ] && continue
    xdotool getwindowgeometry "$w" | grep -q "Geometry: 1280x1024" && continue
    [[ "$(xdotool getwindowname "$w")" =~ ^(Save\ Game|Load\ Game|Export\ PGN)$ ]] && continue
    echo "$w"; return 0
  done
  return 1
}
# Saves the game under the name $1 in a folder that does not exist: the alert that says so, with
# its reason after the name and its Close button, lies wholly on the 1280x1024 screen.
long_name_alert_fits() {
  menu_item 2
  # The dialogue takes the keys once it is shown: it has its name field ready before it returns
  # to the event loop, which then reads them.
  wait_for 10 visible_named '^Save Game$' || { fail "no Save Game dialogue"; return; }
  xdotool type --delay 2 "$1"
  xdotool key Return
  wait_for 20 alert_window >/dev/null || { fail "no alert for a name of ${#1} characters"; return; }
  local a x y w h
  a=$(alert_window)
  read -r x y < <(xdotool getwindowgeometry "$a" | sed -n 's/.*Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
  read -r w h < <(xdotool getwindowgeometry "$a" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  check "the alert for a name of ${#1} characters lies on the screen (${w}x${h} at $x,$y)" \
    test "$x" -ge 0 -a "$y" -ge 0 -a $((x + w)) -le 1280 -a $((y + h)) -le 1024
  xdotool key Return
  wait_for 10 no_dialog || fail "the alert stayed open"
}
long=$work/none/
while ((${#long} < 246)); do long+=k; done
long_name_alert_fits "$long.sgf"
long=$work/none
while ((${#long} < 4030)); do long+=/$(printf 'k%.0s' $(seq 200)); done
long_name_alert_fits "${long:0:4036}.sgf"
# A long name of short words: its lines, not its width, would outgrow the screen.
long=$work/none/
while ((${#long} < 4030)); do long+='k '; done
long_name_alert_fits "${long}k.sgf"

# ---- export ----------------------------------------------------------------------------
menu_item 4; accept_default
check "export written" wait_for 60 grep -q ' adjourned$' "$work/bin/game.pgn"
check "export header" grep -qx '\[Event: Chess Match \]' "$work/bin/game.pgn"
check "export players" grep -qx '\[White: Human \]' "$work/bin/game.pgn"
check "export moves" grep -q '^1\. e4 [^ ]* 2\. ' "$work/bin/game.pgn"
check "export result" bash -c "tail -c 11 '$work/bin/game.pgn' | grep -qx ' adjourned'"

# ---- set-up, mate, game over -------------------------------------------------------------
menu_item 10; answer "4k3/8/4K3/8/8/8/8/R7 w - -"
check "a set-up position's title names the side to move" wait_for 60 title_is "Corvane -White-to-Move-"
drag "$(sx 0)" "$(sy 0)" "$(sx 0)" "$(sy 7)"   # Ra8#
check "mate gives the game-over title" wait_for 60 title_is "Corvane -- Last Move Ra8#, Game Over: 1-0 {White Mates}"
steady_shot mated
drag "$(sx 4)" "$(sy 5)" "$(sx 3)" "$(sy 5)"   # the white king cannot be moved
settled
check "pieces cannot be grabbed after the mate" wait_for 60 shows_same mated mated_after
menu_item 10
wait_for 60 dialog_shown && sleep 0.3
asked=$(dialog_geometry) || fail "no set-up dialogue"
xdotool type --delay 5 "bad position text"; xdotool key Return
check "a refused set-up shows an alert" wait_for 60 other_dialog_shown "$asked"
xdotool key Return; wait_for 60 no_dialog
settled
check "a refused set-up keeps the game" title_is "Corvane -- Last Move Ra8#, Game Over: 1-0 {White Mates}"
# The mated game saved, a new game, and the mated game loaded: the title says the game is over.
rm -f "$work/bin/game.sgf"
menu_item 2; accept_default
wait_for 60 test -s "$work/bin/game.sgf" || fail "the mated game was not saved"
menu_item 1
wait_for 60 title_is "Corvane" || fail "no new game before loading the mated game"
menu_item 3; accept_default
check "a loaded mated game gives the game-over title" \
  wait_for 60 title_is "Corvane -- Last Move Ra8#, Game Over: 1-0 {White Mates}"
# A set-up stalemate is over at once; Move For Me finds no move, and Undo nothing to take back.
menu_item 10; answer "7k/5Q2/6K1/8/8/8/8/8 b - -"
stalemate="Corvane -- Game Over: 1/2-1/2 {Stalemate}"
check "a set-up stalemate gives the game-over title" wait_for 60 title_is "$stalemate"
key m; key u
settled
check "... which Move For Me and Undo leave" title_is "$stalemate"

# ---- Move Now with a 180-second preset --------------------------------------------------
menu_item 1
wait_for 60 title_is "Corvane" || fail "no new game"
key t; xdotool key Down Down Down Down Down Down Down Down Down Return; sleep 0.3
drag "$(sx 4)" "$(sy 1)" "$(sx 4)" "$(sy 3)"
wait_for 60 title_matches 'Computer Thinking' || fail "no thinking after e4"
sleep 1
point; xdotool key period
# The preset gives the move 180 seconds: a reply within a sixth of that is Move Now's.
check "Move Now moves at once, not after the preset's time" wait_for 30 replied
if pondering; then
  key u
  check "Undo while pondering names the side to move" wait_for 60 title_is "Corvane -White-to-Move-"
  sleep 1
  settled
  check "... and the ended ponder search leaves that title" title_is "Corvane -White-to-Move-"
else
  echo "note: the engine did not ponder after Move Now; Undo while pondering not tried"
  key u
  check "Undo names the side to move" wait_for 60 title_is "Corvane -White-to-Move-"
fi

# ---- a menu popped up by a press: the release of that press chooses nothing ------------------
# A press while the engine searches pops up the busy menu at the pointer, a press of another
# button the ponder menu or the main menu, and a key with a piece held the menu of the key, each
# with a button down. Dragged onto any item, or off the menu, the release of that button runs
# nothing and the menu closes; an item clicked in the menu, left open by a click, runs.
# The place and size of the shown menu on the screen: lines X=, Y=, WIDTH= and HEIGHT=.
menu_box() {
  local w
  for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$w" = "$W" ] && continue
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 1280x1024" && continue
    xdotool getwindowgeometry --shell "$w" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$'
    return 0
  done
  return 1
}
# Holds button $1 down at window point ($2, $3), types the key $4 when one is given, and waits
# for the menu that either pops up.
hold_for_menu() {
  xdotool mousemove --window "$W" "$2" "$3" mousedown "$1"
  [ -z "${4:-}" ] || xdotool key "$4"
  wait_for 20 dialog_shown && return 0
  xdotool mouseup "$1"
  fail "no menu with button $1 down${4:+ and the key $4}"
  return 1
}
# Drags onto the middle of item $2 of the $3 items of the shown menu (from 0; item $3 lies below
# the menu) and lets button $1 go there: the menu closes, and no window opens.
release_on_item() {
  local X Y WIDTH HEIGHT
  eval "$(menu_box)"
  local x=$((X + WIDTH / 2)) y=$((Y + HEIGHT * (2 * $2 + 1) / (2 * $3)))
  xdotool mousemove $((x - 10)) $((y - 10)) mousemove "$x" "$y" mouseup "$1"
  wait_for 20 no_dialog && running && return 0
  fail "a window is open, or the program has ended, after the release on item $2 of $3"
  return 1
}
# Clicks button $1 at window point ($2, $3), which leaves the menu it pops up open, and clicks
# item $4 of the $5 items in it.
click_item() {
  local X Y WIDTH HEIGHT
  xdotool mousemove --window "$W" "$2" "$3" click "$1"
  wait_for 20 dialog_shown || { fail "no menu after a click of button $1"; return; }
  eval "$(menu_box)"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * (2 * $4 + 1) / (2 * $5))) click 1
}
drag "$(sx 4)" "$(sy 1)" "$(sx 4)" "$(sy 3)"   # e2-e4: 180 seconds to think
wait_for 60 title_matches 'Computer Thinking' || fail "no thinking after e4"
thinking=$(title)
for item in 4 0 1 2 3 5; do   # Quit, Move Now, Stop Autoplay, Continue, Copyright/License, none
  hold_for_menu 1 "$(sx 5)" "$(sy 6)" && release_on_item 1 "$item" 5 || break   # a drag begun on f7
done
settled
check "drags begun while the engine searches leave the program running" running
check "... and the releases choose nothing in the busy menu" title_is "$thinking"
click_item 1 "$(sx 5)" "$(sy 6)" 0 5
check "Move Now clicked in the busy menu moves at once" wait_for 30 replied
if wait_for 10 pondering; then
  pondered=$(title)
  steady_shot pondering_board
  for item in 0 1 2 3 4 5 6 7 8 9 10; do
    hold_for_menu 3 120 80 && release_on_item 3 "$item" 10 || break
  done
  settled
  check "drags of the third button while the engine ponders leave the program running" running
  check "... and the releases choose nothing in the ponder menu" title_is "$pondered"
  check "... nor a board size" geometry_is 557x557
  check "... nor a flip or a move" wait_for 10 shows_same pondering_board pondering_after
  click_item 3 120 80 0 10
  check "Stop Pondering clicked in the ponder menu stops it" \
    wait_for 30 title_matches '^Corvane -White-to-Move- Last Move: [^ ]+$'
else
  fail "no pondering after Move Now"
fi
idle=$(title)
steady_shot idle_board
for item in 0 1 4 5 8 11 14 18; do   # New Game, Save, Autoplay, Move For Me, Undo, time, Flip, Quit
  hold_for_menu 3 120 80 && release_on_item 3 "$item" 19 || break
done
# A piece held while a key pops up a menu: the time menu at the pointer, the main menu.
hold_for_menu 1 "$(sx 0)" "$(sy 7)" t && release_on_item 1 9 10      # Generic Time Control
hold_for_menu 1 "$(sx 0)" "$(sy 7)" space && release_on_item 1 14 19  # Flip Board
settled
check "drags of the third button, and with a key, leave the program running" running
check "... and the releases choose nothing in the main menu or the time menu" title_is "$idle"
check "... nor a flip or a new game" wait_for 10 shows_same idle_board idle_after

# ---- a command given while a piece is held ends the drag ------------------------------------
# The piece of square (file, rank) in shot $1 is the one of the start position.
square_as_at_start() {
  local x=$((6 + 69 * $2)) y=$((6 + 69 * (7 - $3)))
  $IM/convert "$work/start.png" -crop "64x64+$x+$y" +repage "$work/square-start.png"
  $IM/convert "$work/$1.png" -crop "64x64+$x+$y" +repage "$work/square-now.png"
  [ "$($IM/compare -metric AE "$work/square-start.png" "$work/square-now.png" null: 2>&1)" = "0" ]
}
# Holds the piece of square (file $1, rank $2) over square ($3, $4), presses m, and lets the
# button go while the engine searches the move that m asked for.
hold_press_m_release() {
  xdotool mousemove --window "$W" "$(sx "$1")" "$(sy "$2")" mousedown 1
  xdotool mousemove --window "$W" $((($(sx "$1") + $(sx "$3")) / 2)) $((($(sy "$2") + $(sy "$4")) / 2))
  xdotool mousemove --window "$W" "$(sx "$3")" "$(sy "$4")"
  xdotool key m
  wait_for 20 title_matches 'Computer Thinking' || fail "no search after m with a piece held"
  xdotool mouseup 1
}
menu_item 1
key t; xdotool key Down Down Down Return   # five seconds a move
# Black's g8 knight held over f6 while the engine plays White's first move: no White move reaches
# either square, so both look as at the start once the engine has moved.
hold_press_m_release 6 7 5 5
check "m with a piece held: the engine moves" \
  wait_for 20 title_matches '^Corvane -Black-to-Move- Last Move: [^ ]+( \(Pondering Next Move\))?$'
shot held_m
check "... and the held piece is drawn on its square again" square_as_at_start held_m 6 7
check "... and not where it was held" square_as_at_start held_m 5 5
# The same while the engine ponders: White's a1 rook held over d5 while the engine plays Black.
if wait_for 10 title_matches 'Pondering'; then
  hold_press_m_release 0 0 3 4
  check "m while pondering with a piece held: the engine moves" \
    wait_for 20 title_matches '^Corvane -White-to-Move- Last Move: [^ ]+( \(Pondering Next Move\))?$'
  shot held_m_pondering
  check "... and the held piece is drawn on its square again" square_as_at_start held_m_pondering 0 0
else
  fail "no pondering after the engine's move"
fi
engine_done
menu_item 1

# ---- pieces taken up right after a move made while the engine ponders ----------------------
# A move dropped while the engine ponders, and at once a move of the engine's side dropped and a
# press on another piece, held: the engine's reply is due, so neither takes a piece up. The program
# is stopped while the mouse does this, so that its next poll handles them together, as on a busy
# machine. The button is let go while the engine searches; the engine answers the first move, and
# the held piece is on its square.
drag "$(sx 4)" "$(sy 1)" "$(sx 4)" "$(sy 3)"   # e2-e4
if wait_for 30 pondering; then
  pawn=0   # Black's a-pawn steps, or the h-pawn when the engine's reply moved the a-pawn
  title_matches 'Last Move: a' && pawn=7
  kill -STOP "$gui_pid"
  xdotool mousemove --window "$W" "$(sx 3)" "$(sy 1)" mousedown 1
  xdotool mousemove --window "$W" "$(sx 3)" "$(sy 2)" mouseup 1   # d2-d3
  xdotool mousemove --window "$W" "$(sx $pawn)" "$(sy 6)" mousedown 1
  xdotool mousemove --window "$W" "$(sx $pawn)" "$(sy 5)" mouseup 1
  xdotool mousemove --window "$W" "$(sx 6)" "$(sy 0)" mousedown 1
  xdotool mousemove --window "$W" "$(sx 5)" "$(sy 1)"
  xdotool mousemove --window "$W" "$(sx 5)" "$(sy 2)"             # the g1 knight over f3
  before=$(title)
  kill -CONT "$gui_pid"
  wait_for 20 title_matches 'Computer Thinking'
  xdotool mouseup 1
  # The engine's reply, a move of Black's: White is to move, under a title of its own.
  reply_to_d3() { [ "$(title)" != "$before" ] && replied; }
  check "moves while the engine's reply is due: the engine answers the first with Black's" \
    wait_for 20 reply_to_d3
  shot grabbed_at_reply
  check "... and the piece pressed on is drawn on its square" square_as_at_start grabbed_at_reply 6 0
  check "... and not where it was held" square_as_at_start grabbed_at_reply 5 2
else
  fail "no pondering after e4"
fi
engine_done
menu_item 1

# ---- Escape, hint, autoplay, the two extra windows, quitting, standard output ---------------
key Escape
settled
check "Escape does not quit" running
key h
check "Hint shows a message" wait_for 60 dialog_shown
xdotool key Return; wait_for 60 no_dialog

key t; xdotool key Down Return; sleep 0.3     # one second a move
key a
check "Autoplay starts the engine" wait_for 60 title_matches 'Computer Thinking'
first=$(title)
check "Autoplay plays both sides" wait_for 60 bash -c "[ \"\$(xdotool getwindowname $W)\" != \"$first\" ] && xdotool getwindowname $W | grep -q 'Computer Thinking'"
key a
check "Stop Autoplay ends it after the move being searched" wait_for 60 bash -c "! xdotool getwindowname $W | grep -q 'Computer Thinking'"
stopped=$(title)
# Autoplay went on at once after each move; the next one would have begun within these seconds.
sleep 2.5
settled
check "no engine move after Stop Autoplay" title_is "$stopped"
check "no pondering after Autoplay" bash -c "! xdotool getwindowname $W | grep -q Pondering"

# Undo after Switch Sides: the human goes on playing Black (pondering is off since Autoplay).
menu_item 1
wait_for 60 title_is "Corvane" || fail "no new game before Switch Sides"
key s
check "Switch Sides: the engine plays White" \
  wait_for 60 title_matches '^Corvane -Black-to-Move- Last Move: [^ ,]+$'
first=$(title)
drag "$(sx 4)" "$(sy 6)" "$(sx 4)" "$(sy 4)"   # e7-e5
answered_e5() { [ "$(title)" != "$first" ] && title_matches '^Corvane -Black-to-Move- Last Move: [^ ,]+(, Check!)?$'; }
check "... and answers e5" wait_for 60 answered_e5
key u
check "Undo gives Black the move again" wait_for 60 title_is "Corvane -Black-to-Move-"
rm -f "$work/bin/game.pgn"
menu_item 4; accept_default
check "the export after Undo names the engine White" \
  wait_for 60 grep -qx '\[White: Corvane \]' "$work/bin/game.pgn"
check "... and the human Black" grep -qx '\[Black: Human \]' "$work/bin/game.pgn"

xdotool mousemove --window "$W" 30 540; xdotool key p
check "Show Thinking opens the Search Output window" wait_for 60 visible_named '^Search Output$'
# With no log file (LOG 0), the window shows the search's lines all the same.
xdotool mousemove --window "$W" 540 30; xdotool key m
wait_for 60 title_matches 'Computer Thinking' && engine_done
O=$(xdotool search --onlyvisible --name '^Search Output$' | head -n1)
xdotool mousemove --window "$O" 200 150 click 1; sleep 0.3; xdotool key ctrl+a ctrl+c
# The copy is there once the program has taken in the keys.
copied_lines() {
  "$work/clipboard" >"$work/search-output.txt" 2>/dev/null
  grep -qE '^ +[0-9]+\. +(-?[0-9]+\.[0-9]{2}|MATE[+-]) +[0-9]+ +[0-9]+ ' "$work/search-output.txt"
}
check "Search Output shows depth lines without a log file" wait_for 60 copied_lines
check "... and no log file is written" bash -c "! ls '$work/bin' '$work/run' | grep -q 'run.*\.log'"
xdotool mousemove --window "$W" 540 30; xdotool key c   # beside the new window
check "the licence window opens" wait_for 60 visible_named '^Copyright & License$'
xdotool mousemove --window "$W" 30 30; xdotool key q
wait_for 60 bash -c "! kill -0 $gui_pid 2>/dev/null"
wait "$gui_pid"; status=$?
check "Quit ends with status 0" test "$status" = 0
check "nothing on standard output" test ! -s "$work/stdout"

# ---- xboard mode is left aside: the window keeps its own clock ----------------------------
# Asked for by XBOARD 1 in search.par (which corvane-learn shares) or by the word xb, xboard mode
# would leave the engine a clock that only an interface refills. The window says it leaves the mode
# aside, and one second a move gives the engine's first search a target of 100 centiseconds in the
# log. The last start also gives the engine's other command-line words, which must not reach the
# toolkit.
keeps_its_own_clock() {  # keeps_its_own_clock <what asked for xboard mode>
  check "the window says it leaves xboard mode asked for by $1 aside" \
    grep -q "^xboard mode ($1) is for corvane-learn" "$work/stdout"
  key t; xdotool key Down Return; sleep 0.3   # one second a move
  drag "$(sx 4)" "$(sy 1)" "$(sx 4)" "$(sy 3)"
  check "the engine answers e4" wait_for 60 replied
  local log=$work/bin/run_001.log target
  wait_for 60 grep -q '^Target search time: ' "$log" || { fail "no search time in the log"; return; }
  target=$(grep -m1 '^Target search time: ' "$log")
  check "the engine's target is its second a move ($target)" \
    test "${target#Target search time: 100, }" != "$target"
  point; xdotool key q
  wait_for 60 bash -c "! kill -0 $gui_pid 2>/dev/null"
  wait "$gui_pid"; check "Quit ends with status 0" test "$?" = 0
}
rm -f "$work/bin"/run_*.log
printf 'XBOARD 1\nLOG 1\n' >"$work/run/search.par"
start_gui && keeps_its_own_clock "XBOARD in search.par"
rm -f "$work/bin"/run_*.log
printf 'LOG 1\n' >"$work/run/search.par"
start_gui xb hash 16 setvalue PAWN_VALUE 100 || true
check "engine words on the command line are accepted" running
running && keeps_its_own_clock "the argument xb"

# ---- the tablebases' endings are won ------------------------------------------------------
# With the tables in the working folder, Autoplay from a won ending mates: the first move is no
# stalemate (Qg3) and no repetition follows.
mkdir -p "$work/run/tb" && : >"$work/run/tb/corvane.tb"
: >"$work/run/search.par"
if start_gui; then
  key t; xdotool key Down Return; sleep 0.3   # one second a move
  menu_item 10; answer "k7/8/8/8/8/8/5q2/7K b - -"
  wait_for 60 title_is "Corvane -Black-to-Move-" || fail "no set-up of the queen ending"
  key a
  check "Autoplay in a won tablebase ending mates" \
    wait_for 120 title_matches 'Game Over: 0-1 \{Black Mates\}$'
  point; xdotool key q
  wait_for 60 bash -c "! kill -0 $gui_pid 2>/dev/null"
  wait "$gui_pid"; check "Quit ends with status 0" test "$?" = 0
fi

if ((failures)); then
  echo "gui test: $failures check(s) failed"
  exit 1
fi
echo "gui test: all checks passed"
