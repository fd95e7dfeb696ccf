#!/usr/bin/env bash
# Times the book builder against Debian's polyglot make-book on the same generated PGN file:
# seeded random games (tools/bookspeed/random_pgn), both at a line depth of 40 half-moves.
#   scripts/book-speed.sh [games] [seed]
# Prints games per second and peak memory for both. The PGN file and the books are written to a
# temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-100000}
seed=${2:-20261217}
./scripts/install-deps.sh --book-speed
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
nice cmake --build --preset release -j3 --target corvane random_pgn >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/tools/bookspeed/random_pgn "$games" 80 "$seed" > "$work/games.pgn"
echo "input: $games games, $(wc -c < "$work/games.pgn") bytes"

rate() { awk -v g="$games" -v s="$1" 'BEGIN { printf "%.0f games/s", g / s }'; }

printf 'build\n%s\nn\n40\n1\n%s\nquit\n' "$work/games.pgn" "$work/corvane.dat" > "$work/answers"
# A copy of the program, run in the temporary folder, so that no parameter file a user keeps beside
# the build's programs or in the working folder changes the run.
cp build/release/corvane "$work/corvane"
(cd "$work" && /usr/bin/time -f '%e %M' -o corvane.time ./corvane < answers > corvane.log)
read -r secs kb < "$work/corvane.time"
echo "corvane build:        ${secs} s, $(rate "$secs"), ${kb} KB peak, $(( $(wc -c < "$work/corvane.dat") / 16 )) records"

/usr/bin/time -f '%e %M' -o "$work/polyglot.time" "$polyglot" make-book -pgn "$work/games.pgn" \
  -bin "$work/polyglot.bin" -max-ply 40 > "$work/polyglot.log"
read -r secs kb < "$work/polyglot.time"
echo "polyglot make-book:   ${secs} s, $(rate "$secs"), ${kb} KB peak, $(( $(wc -c < "$work/polyglot.bin") / 16 )) entries"
