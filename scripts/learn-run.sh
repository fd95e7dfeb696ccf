#!/usr/bin/env bash
# A learning run: the learning program plays fast games under xboard (scripts/xboard-match.sh)
# against Debian's fairymax and phalanx with evaluation learning on (SCORE_LEARNING 1), each
# opponent in a line of games of its own that starts from a fresh score file. After every game
# the score file is read by the program's own reader (tools/scorecheck): it must be well-formed.
# With -B, book learning is on as well (BOOK_LEARNING 1): the program builds a main book from a
# PGN file, each line starts from a copy of it, and after every game tools/bookcheck compares the
# line's book with the book as built (whole records, keys ascending, nothing but wins changed).
# The log says, game by game, the result, whether the learner rewrote the score file, whether
# book learning changed the book, and the checks.
#
# usage: scripts/learn-run.sh [options]
#   -o DIR     run folder (default build/learn-run); everything the run writes stays inside it
#   -n GAMES   games per opponent (default 50), played in blocks with colours alternating
#   -b BLOCK   games per xboard match (default 2)
#   -t TC      base time, minutes[:seconds] (default 0:20)
#   -s ST      fixed whole seconds per move instead of a clock
#   -c OPP=TC  the clock of one opponent's games: TC as for -t, or Ns for N seconds per move
#              (repeatable; e.g. -c fairymax=0:20 -c phalanx=5s)
#   -O LIST    opponents, comma-separated (default fairymax,phalanx); they play in parallel
#   -B PGN     book learning too: a main book built from PGN (line depth -D, minimum 1)
#   -D DEPTH   line depth of that book (default 18)
#   -u HH:MM   start no match after this time of day (the lines end early, the summary follows)
#   -S DIR     only write the summary of the run in DIR (for a run cut short)
#
# Each opponent's folder holds bin/ (a copy of the release program with its search.par, the
# score.par it learns into and, with -B, its main_bk.dat), one folder per match, and run.log.
# summary.txt, written at the end (or by -S DIR on a run cut short), gives for each opponent the
# learner's runs, the games in which book learning changed the book, the checks that failed, the
# scores of the first and last halves of its games, and the largest changes of the weights and of
# the books' wins.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build/learn-run"
games=50
block=2
tc="0:20"
st=""
opponents="fairymax,phalanx"
summary_only=""
pgn=""
depth=18
until=""
declare -A clocks=()

while getopts "o:n:b:t:s:c:O:B:D:u:S:" opt; do
  case $opt in
    o) out=$OPTARG ;;
    n) games=$OPTARG ;;
    b) block=$OPTARG ;;
    t) tc=$OPTARG ;;
    O) opponents=$OPTARG ;;
    s) st=$OPTARG ;;
    c) clocks[${OPTARG%%=*}]=${OPTARG#*=} ;;
    B) pgn=$OPTARG ;;
    D) depth=$OPTARG ;;
    u) until=$OPTARG ;;
    S) summary_only=$OPTARG ;;
    *) sed -n '2,34p' "$0"; exit 2 ;;
  esac
done

engine="$here/build/release/learn/corvane-learn"
check="$here/build/release/tools/scorecheck/scorecheck"
bookcheck="$here/build/release/tools/bookcheck/bookcheck"

# The results of one opponent's games from its match files, in order: one line per game with
# the learning program's score (1, 0.5 or 0), then the halves.
halves() {
  local dir=$1
  # A game that an engine failure ended (a crash, a broken pipe) is not counted.
  cat "$dir"/match-*/games.pgn 2>/dev/null | awk '
    function judge() {
      if (r == "" || failed) { if (r != "") lost++; return }
      mine = (white ~ /Corvane/)
      if (r == "1-0") s = mine ? 1 : 0; else if (r == "0-1") s = mine ? 0 : 1; else if (r == "1/2-1/2") s = 0.5; else return
      score[n++] = s
    }
    /^\[Event / { judge(); white = ""; r = ""; failed = 0 }
    /^\[White "/ { white = $0 }
    /^\[Result "/ { r = $0; sub(/^\[Result "/, "", r); sub(/"\]$/, "", r) }
    /^[^[]/ && /\{[^}]*([Ee]rror|crash|exit|disconnect|forfeit)[^}]*\}/ { failed = 1 }
    END {
      judge()
      h = int(n / 2)
      for (i = 0; i < n; i++) if (i < h) a += score[i]; else b += score[i]
      printf "games %d (and %d ended by an engine failure, not counted): first half %.1f/%d, last half %.1f/%d\n", n, lost, a, h, b, n - h
    }'
}

summary() {
  local root=$1
  {
    for dir in "$root"/*/; do
      dir=${dir%/}
      [ -f "$dir/run.log" ] || continue
      local name
      name=$(basename "$dir")
      echo "== $name"
      echo "learner runs: $(grep -c 'learner ran' "$dir/run.log") in $(grep -c '^game ' "$dir/run.log") games"
      [ -f "$dir/main_bk.built" ] &&
        echo "book learning changed the book: in $(grep -c 'book learned' "$dir/run.log") games"
      echo "checks failed: $(grep -c 'NOT WELL-FORMED' "$dir/run.log")"
      grep -m1 '^clock ' "$dir/run.log"
      halves "$dir"
      "$check" "$dir/bin/score.par" --diff | head -21
      if [ -f "$dir/main_bk.built" ]; then
        # The records whose wins moved most, largest first.
        "$bookcheck" "$dir/bin/main_bk.dat" "$dir/main_bk.built" --diff | {
          read -r head; echo "$head"
          awk '{ c = $NF; gsub(/[()+]/, "", c); printf "%d\t%s\n", c < 0 ? -c : c, $0 }' |
            sort -s -k1,1nr | cut -f2- | head -10
        }
      fi
    done
  } >"$root/summary.txt"
  cat "$root/summary.txt"
}

if [ -n "$summary_only" ]; then
  summary "$summary_only"
  exit 0
fi

for f in "$engine" "$check" "$bookcheck"; do
  [ -x "$f" ] || { echo "learn-run: $f is missing (build the release preset)" >&2; exit 2; }
done

# One opponent's line of games.
play_line() {
  local opp=$1 dir="$out/$1"
  mkdir -p "$dir/bin"
  cp "$engine" "$dir/bin/corvane-learn"
  cp "$check" "$dir/bin/scorecheck"
  printf 'SCORE_LEARNING 1\n' >"$dir/bin/search.par"
  local book=""
  if [ -n "$pgn" ]; then
    book="$dir/bin/main_bk.dat"
    cp "$out/main_bk.built" "$dir/main_bk.built"
    cp "$out/main_bk.built" "$book"
    cp "$out/main_bk.built" "$dir/main_bk.last"
    printf 'BOOK_LEARNING 1\n' >>"$dir/bin/search.par"
  fi
  local clock=(-t "$tc") tcname="$tc"
  local mine=${clocks[$opp]:-}
  [ -z "$mine" ] && [ -n "$st" ] && mine="${st}s"
  if [[ $mine == *s ]]; then
    clock=(-s "${mine%s}") tcname="${mine%s} s per move"
  elif [ -n "$mine" ]; then
    clock=(-t "$mine") tcname="$mine"
  fi
  # fairymax (5.0b) ends with a segmentation fault on xboard's "memory" command, sent before
  # every game since it asks for it, and on "computer" (which it does not know) after "post",
  # "hard", "easy" and "force": it plays behind a shell that keeps both commands from it (it keeps
  # its own hash size) and its error output in a file. Games that an engine failure still ends
  # are counted apart. At a fixed time per move it loses on time at its first move (it spends
  # the whole second and xboard flags it): give it a clock.
  local engines=(-1 "$dir/bin/corvane-learn xb" -2 "$opp")
  if [ "$opp" = fairymax ]; then
    printf '#!/bin/sh\ngrep --line-buffered -v -e "^memory " -e "^computer\$" | fairymax "$@" 2>>"%s"\n' \
      "$dir/fairymax.stderr" >"$dir/bin/fairymax"
    chmod +x "$dir/bin/fairymax"
    engines=(-1 "$dir/bin/corvane-learn xb" -2 "$dir/bin/fairymax")
  fi
  rm -f "$dir/bin/score.par"
  # The first start writes the score file with the built-in weights.
  (cd "$dir/bin" && echo quit | ./corvane-learn >/dev/null 2>&1)
  local log="$dir/run.log" played=0 m=0
  : >"$log"
  echo "clock $tcname, book ${pgn:-none}" >>"$log"
  "$dir/bin/scorecheck" "$dir/bin/score.par" >>"$log"
  [ -n "$book" ] && "$bookcheck" "$book" "$dir/main_bk.built" >>"$log"
  local last
  last=$(stat -c '%i %y' "$dir/bin/score.par")
  while [ "$played" -lt "$games" ]; do
    if [ -n "$until" ] && [[ $(date +%H:%M) > $until || $(date +%H:%M) == "$until" ]]; then
      echo "stopped at $(date +%H:%M): no match starts after $until" >>"$log"
      break
    fi
    m=$((m + 1))
    local mdir
    mdir=$(printf '%s/match-%03d' "$dir" "$m")
    local n=$((games - played < block ? games - played : block))
    "$here/scripts/xboard-match.sh" "${engines[@]}" -n "$n" "${clock[@]}" \
      -o "$mdir" >"$mdir.txt" 2>&1 &
    local pid=$! seen=0
    # After every game that ends: the file's check, and whether the learner replaced it.
    while :; do
      local running=1
      kill -0 "$pid" 2>/dev/null || running=0
      local count
      count=$(grep -c '^\[Result ' "$mdir/games.pgn" 2>/dev/null)
      count=${count:-0}
      while [ "$seen" -lt "$count" ]; do
        seen=$((seen + 1))
        played=$((played + 1))
        local result now verdict learned=""
        result=$(grep '^\[Result ' "$mdir/games.pgn" | sed -n "${seen}p" | sed 's/.*"\(.*\)".*/\1/')
        local white
        white=$(grep '^\[White ' "$mdir/games.pgn" | sed -n "${seen}p" | sed 's/.*"\(.*\)".*/\1/')
        now=$(stat -c '%i %y' "$dir/bin/score.par" 2>/dev/null)
        [ "$now" != "$last" ] && learned=", learner ran"
        last=$now
        if verdict=$("$dir/bin/scorecheck" "$dir/bin/score.par"); then
          verdict="well-formed: ${verdict#*well-formed, }"
        else
          verdict="NOT WELL-FORMED: $verdict"
        fi
        if [ -n "$book" ]; then
          # Book learning changed the book when its bytes differ from those after the last game.
          cmp -s "$book" "$dir/main_bk.last" || { learned="$learned, book learned"; cp "$book" "$dir/main_bk.last"; }
          local bverdict
          if bverdict=$("$bookcheck" "$book" "$dir/main_bk.built"); then
            bverdict="book ${bverdict#*: }"
          else
            bverdict="book NOT WELL-FORMED: ${bverdict#*: }"
          fi
          verdict="$verdict; $bverdict"
        fi
        echo "game $played (match $m, White $white): $result$learned; $verdict" >>"$log"
      done
      [ "$running" -eq 1 ] || break
      sleep 1
    done
    wait "$pid"
    [ "$seen" -lt "$n" ] && played=$((played + n - seen)) &&
      echo "match $m: only $seen of $n games were played (see $mdir.txt)" >>"$log"
  done
  echo "done" >>"$log"
}

mkdir -p "$out"
out=$(cd "$out" && pwd)
echo "learn-run: $games games per opponent ($opponents), output in $out"
if [ -n "$pgn" ]; then
  # The main book every line starts from, built by the learning program's own build command (in
  # a folder of its own: the program's first start writes a score file beside itself).
  [ -r "$pgn" ] || { echo "learn-run: $pgn cannot be read" >&2; exit 2; }
  mkdir -p "$out/book-build"
  cp "$engine" "$out/book-build/corvane-learn"
  rm -f "$out/main_bk.built"
  (cd "$out/book-build" &&
    printf 'build\n%s\nn\n%s\n1\n%s\nquit\n' "$(realpath "$pgn")" "$depth" "$out/main_bk.built" |
    ./corvane-learn >build.log 2>&1)
  if ! [ -s "$out/main_bk.built" ] || ! "$bookcheck" "$out/main_bk.built"; then
    echo "learn-run: building the book from $pgn failed (see $out/book-build/build.log)" >&2
    exit 1
  fi
fi
IFS=, read -r -a list <<<"$opponents"
for opp in "${list[@]}"; do
  play_line "$opp" &
done
wait
summary "$out"
