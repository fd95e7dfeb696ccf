#!/usr/bin/env bash
# Builds a book from the fixture PGN with the engine's own build command, then plays a short
# match under xboard (scripts/xboard-match.sh) in the folder that holds the book, and fails unless
# every game ended normally and the engine, playing White, opened with the book's first move.
#   scripts/book-match.sh [output folder]
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/book-match}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/main_bk.dat"
# The book is built by a fresh copy of the program in a folder of its own, so that files a user keeps
# beside the build's programs change nothing; the match then finds it in its working folder.
rm -rf "$out/builder" && mkdir -p "$out/builder" && cp build/release/corvane "$out/builder/"
printf 'build\n%s\nn\n40\n1\n%s\nquit\n' "$PWD/tests/data/book-games.pgn" "$out/main_bk.dat" |
  (cd "$out/builder" && ./corvane) > "$out/build.log"
if [ ! -s "$out/main_bk.dat" ]; then
  echo "book-match: the build command wrote no book" >&2
  cat "$out/build.log" >&2
  exit 1
fi
./scripts/xboard-match.sh -n 2 -t 0:05 -2 "${BOOK_MATCH_OPPONENT:-phalanx}" -o "$out" -d || exit 1
# Each game where the engine is White must start with the book's 1. e4.
awk '
  /^\[White "/ { ours = ($0 ~ /Corvane/) }
  /^1\. / { if (ours) { n++; if ($2 != "e4") bad++ } }
  END {
    if (n == 0) { print "book-match: no game with the engine as White"; exit 1 }
    if (bad) { print "book-match: " bad " of " n " games did not open with the book move"; exit 1 }
    print "book-match: " n " games opened with the book move"
  }' "$out/games.pgn"
