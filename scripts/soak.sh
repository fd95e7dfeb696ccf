#!/usr/bin/env bash
# Soak test: long runs of games under Debian's xboard (on virtual displays) against Debian's
# fairymax and phalanx, with pondering on and off, several matches at once. Each match gets its
# own folder with the saved PGN, xboard's debug file (the whole dialogue) and xboard's own
# output; scripts/soak-check.py then reads them and reports every fault: illegal moves, losses
# on time, false claims, crashes, stalled or unfinished games, sanitizer reports, and moves the
# engine refused.
#
# usage: scripts/soak.sh [options] [MATCH ...]
#   -e CMD     engine under test, always xboard's first engine (default: the release build)
#   -g GAMES   games per match, colours alternate (default 50)
#   -o DIR     output folder, one sub-folder per match (default: a new temporary folder)
#   -j JOBS    matches run at the same time (default 4; a pondering match keeps two cores busy)
#   -s SECS    a match is called stalled when its debug file stays unchanged this long (default 90)
#   -q         quick check of the harness: 2 games per match
#
# A MATCH is OPPONENT:PONDER[:TC[:INC[:MPS[:OPENINGS]]]], for example phalanx:on:0:10:0.1
#   OPPONENT   fairymax or phalanx (any xboard engine command without spaces)
#   PONDER     on or off (xboard sends hard or easy to both engines)
#   TC         base time minutes:seconds (default 0:10); INC seconds (default 0.1)
#   MPS        moves per time control, 0 = whole game with the increment (default 0); with
#              moves per control the increment is not used
#   OPENINGS   start or book: the standard position, or the opening lines of
#              scripts/soak-openings.pgn, each played twice with colours reversed (default book)
# Default matches: fairymax:on fairymax:off phalanx:on phalanx:off, with the first and the last
# playing 40 moves in 0:15 from the standard position, the others 0:10 + 0.1 from the openings.
#
# Prints one summary per match and a total; the exit status is 0 only when no fault was found.
# The hash budget sent to both engines is 16 MB (the engine's default); the engine's peak resident
# memory (VmHWM) seen during each match is reported beside its score.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
engine="$here/build/release/corvane"
games=50
out=""
jobs=4
stall=90
quick=false

while getopts "e:g:o:j:s:q" opt; do
  case $opt in
    e) engine=$OPTARG ;;
    g) games=$OPTARG ;;
    o) out=$OPTARG ;;
    j) jobs=$OPTARG ;;
    s) stall=$OPTARG ;;
    q) quick=true ;;
    *) sed -n '2,30p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
$quick && games=2
matches=("$@")
[ ${#matches[@]} -gt 0 ] || matches=(fairymax:on:0:15:0:40:start fairymax:off:0:10:0.1:0:book
                                     phalanx:on:0:10:0.1:0:book phalanx:off:0:15:0:40:start)

export PATH="$PATH:/usr/games"
for tool in xboard xvfb-run python3; do
  command -v "$tool" >/dev/null || {
    echo "soak: $tool is missing (apt-get install -y xboard xvfb fairymax phalanx python3)" >&2
    exit 2
  }
done
first_word=${engine%% *}
[ -x "$first_word" ] || command -v "$first_word" >/dev/null || {
  echo "soak: no engine at $first_word (build the release preset first)" >&2
  exit 2
}

[ -n "$out" ] || out=$(mktemp -d /tmp/soak.XXXXXX)
mkdir -p "$out"
out=$(cd "$out" && pwd)
# A program of this repository's builds plays from a fresh copy in the output folder, so that files
# a user keeps beside the build's programs (parameter file, books) change no result.
if [[ $first_word == "$here"/build/* ]]; then
  rm -rf "$out/program" && mkdir -p "$out/program"
  cp "$first_word" "$out/program/" || exit 2
  engine="$out/program/$(basename "$first_word")${engine#"$first_word"}"
  first_word=${engine%% *}
fi
openings="$here/scripts/soak-openings.pgn"

# Prints the pids of every process below pid $1.
descendants() {
  local kid
  for kid in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$kid"
    descendants "$kid"
  done
}

# Peak VmHWM (kB) of the engine's processes below pid $1, kept in file $2.
sample_memory() {
  local pid hwm best
  best=$(cat "$2" 2>/dev/null || echo 0)
  for pid in $(descendants "$1"); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$(command -v "$first_word")")" ] || continue
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$hwm" ] && [ "$hwm" -gt "$best" ] && best=$hwm
  done
  echo "$best" >"$2"
}

# Runs one match in folder $2 from the description $1, watching for a stall.
run_match() {
  local match_def=$1 dir=$2
  local opponent ponder tc inc mps start
  IFS=: read -r opponent ponder tcm tcs inc mps start <<<"$match_def"
  tc="${tcm:-0}:${tcs:-10}"
  inc=${inc:-0.1}
  mps=${mps:-0}
  start=${start:-book}
  mkdir -p "$dir/home"
  rm -f "$dir/games.pgn" "$dir/debug.log" "$dir/stalled" "$dir/memory"
  local args=(
    -fcp "$engine" -fd "$dir" -scp "$opponent" -sd "$dir"
    -matchMode true -matchGames "$games" -matchPause 3000
    -timeControl "$tc"
    -autoCallFlag true -testClaims true -testLegality true
    -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false
    -saveGameFile "$dir/games.pgn" -pgnExtendedInfo true -showThinking true
    -defaultHashSize 16 -defaultCacheSizeEGTB 0
    -debugMode true -nameOfDebugFile "$dir/debug.log" -noGUI
  )
  # xboard ignores the moves per session whenever an increment is given, even 0.
  if [ "$mps" -gt 0 ]; then args+=(-movesPerSession "$mps"); else args+=(-timeIncrement "$inc"); fi
  if [ "$ponder" = on ]; then args+=(-ponderNextMove true); else args+=(-ponderNextMove false); fi
  [ "$start" = book ] && args+=(-loadGameFile "$openings" -loadGameIndex -2)
  echo "$match_def" >"$dir/match"

  HOME="$dir/home" xvfb-run -a -s "-screen 0 1024x768x24" xboard "${args[@]}" \
    >"$dir/xboard.log" 2>&1 </dev/null &
  local top=$! last_size=-1 still=0
  while kill -0 "$top" 2>/dev/null; do
    sleep 5
    sample_memory "$top" "$dir/memory"
    local size
    size=$(stat -c %s "$dir/debug.log" 2>/dev/null || echo 0)
    if [ "$size" = "$last_size" ]; then still=$((still + 5)); else still=0; last_size=$size; fi
    if [ "$still" -ge "$stall" ]; then
      echo "no change in the dialogue for ${still}s" >"$dir/stalled"
      # Ends this match's own process tree, children first.
      local victims
      victims=$(descendants "$top")
      kill $victims "$top" 2>/dev/null
      break
    fi
  done
  wait "$top" 2>/dev/null
}

echo "soak: ${#matches[@]} matches of $games games, engine $engine, output in $out"
i=0
for match_def in "${matches[@]}"; do
  i=$((i + 1))
  dir="$out/match$i-${match_def%%:*}-$(cut -d: -f2 <<<"$match_def")"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 2; done
  echo "soak: match $i ($match_def) started $(date -u +%H:%M:%S)"
  run_match "$match_def" "$dir" &
done
wait
echo "soak: all matches ended $(date -u +%H:%M:%S)"
python3 "$here/scripts/soak-check.py" --games "$games" "$out"/match*/
