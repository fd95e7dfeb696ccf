#!/usr/bin/env bash
# Plays a match between two xboard-protocol engines under Debian's xboard on a virtual X display
# (xvfb-run), then reads the saved PGN and fails unless every game ended normally: no illegal
# move, no loss on time, no crash, no false claim, no stalled or unfinished game. A game the
# first engine won because the second misbehaved (a false claim of the second, say) is reported
# as the second engine's fault and does not fail the match.
#
# usage: scripts/xboard-match.sh [options]
#   -1 CMD     first engine command          (default: the release build of corvane)
#   -e NAME    first engine: the release build's program NAME (corvane, or corvane-learn from
#              its folder build/release/learn) with its xb argument, so that it starts in xboard
#              mode: an engine that asks to be restarted for every game (feature reuse=0) must
#              print no console prompt, since xboard reads a line that begins with "White" or
#              "Black" as a mate claim
#   -2 CMD     second engine command         (default: fairymax)
#   -n GAMES   number of games, colours alternate (default 4)
#   -t TC      base time, minutes[:seconds]  (default 0:05)
#   -i INC     increment, seconds            (default 0)
#   -m MPS     moves per time control, 0 = whole game (default 0); no increment with it
#   -s ST      fixed whole seconds per move instead of a clock (xboard's -st)
#   -p FILE    start positions, one FEN a line, each played twice with colours reversed
#   -g FILE    opening games in PGN, each played on twice with colours reversed
#   -v VARIANT the variant to play (xboard's -variant; default normal chess)
#   -o DIR     output folder for games.pgn, debug.log, xboard.log (default: a new temporary folder)
#   -w SECS    hard limit for the whole match (default: worked out from the time control)
#   -d         write xboard's debug file (the whole dialogue with both engines)
#
# The summary line "match: G games, W-L-D for the first engine, ..." is printed at the end; the
# exit status is 0 only when all G games ended normally. With -d a line on the first engine's
# use of its clock follows: its mean time per move against the target an xboard engine of this
# program sets itself (the clock over the moves to the control, 40 when there is none).
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
first="$here/build/release/corvane"
second="fairymax"
games=4
tc="0:05"
inc=0
mps=0
st=""
positions=""
games_file=""
variant=""
out=""
limit=""
debug=false

while getopts "1:e:2:n:t:i:m:s:p:g:v:o:w:d" opt; do
  case $opt in
    1) first=$OPTARG ;;
    e) first="$here/build/release/$OPTARG xb"
       [ "$OPTARG" = corvane-learn ] && first="$here/build/release/learn/$OPTARG xb" ;;
    2) second=$OPTARG ;;
    n) games=$OPTARG ;;
    t) tc=$OPTARG ;;
    i) inc=$OPTARG ;;
    m) mps=$OPTARG ;;
    s) st=$OPTARG ;;
    p) positions=$OPTARG ;;
    g) games_file=$OPTARG ;;
    v) variant=$OPTARG ;;
    o) out=$OPTARG ;;
    w) limit=$OPTARG ;;
    d) debug=true ;;
    *) sed -n '2,28p' "$0"; exit 2 ;;
  esac
done

for tool in xboard xvfb-run timeout; do
  if ! command -v "$tool" >/dev/null && [ ! -x "/usr/games/$tool" ]; then
    echo "xboard-match: $tool is not installed (scripts/install-deps.sh --match installs it)" >&2
    exit 2
  fi
done
export PATH="$PATH:/usr/games"

[ -n "$out" ] || out=$(mktemp -d /tmp/xboard-match.XXXXXX)
mkdir -p "$out"
out=$(cd "$out" && pwd)
pgn="$out/games.pgn"
rm -f "$pgn" "$out/debug.log"

# Seconds of one game at most: both clocks run out (with 100 moves of increment each), plus slack
# for engine start-up. With moves per control, allow three controls.
tc_seconds() {
  local m=${1%%:*} s=0
  [[ $1 == *:* ]] && s=${1#*:}
  echo $((10#$m * 60 + 10#${s:-0}))
}
if [ -z "$limit" ]; then
  if [ -n "$st" ]; then
    per_game=$((st * 2 * 150 + 30))
  else
    base=$(tc_seconds "$tc")
    [ "$mps" -gt 0 ] && base=$((base * 3))
    per_game=$(awk -v b="$base" -v i="$inc" 'BEGIN { printf "%d", 2 * (b + 100 * i) + 30 }')
  fi
  limit=$((games * per_game + 60))
fi

# A program of this repository's builds plays from a fresh copy in the output folder: the program
# looks for its parameter file, books and score file beside itself, then in its working folder (the
# output folder), so files a user keeps beside the build's programs change no result.
first_program=${first%% *}
if [[ $first_program == "$here"/build/* ]]; then
  rm -rf "$out/program" && mkdir -p "$out/program"
  cp "$first_program" "$out/program/" || exit 2
  first="$out/program/$(basename "$first_program")${first#"$first_program"}"
fi

# Nor does a tablebase folder named in the user's environment reach the engines.
unset NALIMOV_PATH

# xboard reads and writes its settings file; give it an empty home so the user's is untouched.
home="$out/home"
mkdir -p "$home"

args=(
  -fcp "$first" -fd "$out" -scp "$second" -sd "$out"
  -matchMode true -matchGames "$games"
  -autoCallFlag true -popupExitMessage false -popupMoveErrors false
  -saveGameFile "$pgn" -saveSettingsOnExit false
  -ponderNextMove false -showThinking true -pgnExtendedInfo true
  -testClaims true -noGUI
)
if [ -n "$st" ]; then
  args+=(-searchTime "$((st / 60)):$(printf %02d $((st % 60)))")
else
  # xboard ignores the moves per session whenever an increment is given, even 0.
  args+=(-timeControl "$tc")
  if [ "$mps" -gt 0 ]; then args+=(-movesPerSession "$mps"); else args+=(-timeIncrement "$inc"); fi
fi
# Each opening is played twice, with colours reversed; after the last one the file starts again.
if [ -n "$positions" ]; then
  count=$(grep -c '[^[:space:]]' "$positions")
  args+=(-loadPositionFile "$positions" -loadPositionIndex -2 -rewindIndex "$count")
fi
if [ -n "$games_file" ]; then
  count=$(grep -c '^\[Event ' "$games_file")
  args+=(-loadGameFile "$games_file" -loadGameIndex -2 -rewindIndex "$count")
fi
[ -n "$variant" ] && args+=(-variant "$variant")
$debug && args+=(-debugMode true -nameOfDebugFile "$out/debug.log")

echo "xboard-match: $games games, first: $first, second: $second, limit ${limit}s, output in $out"
HOME="$home" timeout --kill-after=10 "$limit" \
  xvfb-run -a -s "-screen 0 1024x768x24" xboard "${args[@]}" >"$out/xboard.log" 2>&1 </dev/null
status=$?
[ $status -eq 124 ] && echo "xboard-match: the match did not end within ${limit}s"

# Judge every game by its result and its termination comment.
awk -v want="$games" -v status="$status" '
  /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
  /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
  /^\[Event / { if (n) judge(); n++; white = ""; result = ""; ending = "" }
  /^[^[]/ {
    line = $0
    if (match(line, /(1-0|0-1|1\/2-1\/2|\*) *$/) || match(line, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) ending = line
  }
  function judge(  c, bad, won) {
    c = ending
    sub(/^.*\{/, "", c); sub(/\}.*$/, "", c)
    bad = ""
    if (result == "*" || result == "") bad = "unfinished"
    else if (tolower(c) ~ /illegal|false|forfeit|crash|exit|disconnect|stall|error|abort/) bad = c
    else if (tolower(c) ~ /time|flag/) bad = c
    if (result == "1-0") { if (white == firstname) w++; else l++ }
    else if (result == "0-1") { if (white == firstname) l++; else w++ }
    else if (result == "1/2-1/2") d++
    # xboard gives a game that ends badly to the side that did not misbehave: one that the first
    # engine won that way was the doing of the second (fairymax claims a repetition that an
    # en-passant right lost in between makes false), which says nothing of the engine tested.
    won = (result == "1-0" && white == firstname) || (result == "0-1" && white != firstname)
    if (bad != "" && won) printf "xboard-match: game %d: %s {%s}, the fault of the second engine\n", n, result, bad
    else if (bad != "") { printf "xboard-match: game %d (%s) ended badly: %s {%s}\n", n, white, result, bad; fails++ }
    else printf "xboard-match: game %d: %s {%s}\n", n, result, c
  }
  FNR == 1 { }
  END {
    if (n) judge()
    if (n < want) { printf "xboard-match: only %d of %d games were played\n", n, want; fails++ }
    printf "match: %d games, %d-%d-%d (win-loss-draw) for the first engine, %d bad\n", n, w, l, d, fails + 0
    exit (fails > 0 || status != 0) ? 1 : 0
  }
' firstname="$(awk '/^\[White "/ { sub(/^\[White "/, ""); sub(/"\]$/, ""); print; exit }' "$pgn" 2>/dev/null)" "$pgn" 2>/dev/null
verdict=$?

# The first engine's thinking times, from the dialogue: each search runs from the command that
# gave it the move (go or the opponent's move) to its "move" line; the debug file stamps every
# line in milliseconds.
if $debug && [ -f "$out/debug.log" ]; then
  awk -v mps="$mps" -v st="$st" '
    / >first : new$/ { moves = 0 }
    / >first : time / { clock = $5 }
    / >first : (go|usermove|playother)/ { start = $1 }
    / <first : move / {
      think = ($1 - start) / 10
      left = mps > 0 ? mps - moves % mps : 0
      if (st != "") target = st * 100
      else if (left > 0 && left < 40) target = clock / (left + 1)
      else target = clock / 40
      if (target > clock / 2) target = clock / 2
      n++; sum += think; tsum += target; moves++
      if (think > worst) worst = think
      if (n == 1 || clock < low) low = clock
    }
    END {
      if (n) printf "time: %d moves, %.1f cs per move against a target of %.1f cs, longest %.1f cs, lowest clock %d cs\n", n, sum / n, tsum / n, worst, low
    }
  ' "$out/debug.log"
fi
exit $verdict
