#!/usr/bin/env bash
# Speed figures of one or more builds, measured in one run so that they share the machine's
# state: the perft tool's nodes per second (Kiwipete, depth 5), the bench's node total and nodes
# per second, the evalspeed tool's evaluations per second and the console `performance` command's
# moves per second. Each figure is taken RUNS times, the builds taking turns, and the best and
# the median are printed (the best is the least disturbed by other work on the machine).
#
# usage: scripts/speed.sh [-r RUNS] [-d BENCH_DEPTH] [-j JOBS] [-n] BUILD ...
#   BUILD      a build folder (build/release) or a git revision, which is built in a worktree
#              under /tmp/corvane-speed/<revision> (Release, no tests)
#   -r RUNS    repetitions of each figure (default 5)
#   -d DEPTH   bench depth (default: the bench's own)
#   -j JOBS    parallel compile jobs when a revision is built (default: every core); the build
#              runs at the lowest priority, so it does not disturb other work on the machine
#   -n         leave out the `performance` command (about 10 s per run and build)
# A tool a build does not have is reported as "-".
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
runs=5
depth=""
with_performance=true
jobs=$(nproc)
while getopts "r:d:j:n" opt; do
  case $opt in
    r) runs=$OPTARG ;;
    d) depth=$OPTARG ;;
    j) jobs=$OPTARG ;;
    n) with_performance=false ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n '2,16p' "$0"; exit 2; }

kiwipete="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"

# Prints the build folder for BUILD, building a revision first when needed.
build_of() {
  if [ -d "$1/tools" ] || [ -x "$1/corvane" ]; then
    (cd "$1" && pwd)
    return
  fi
  local rev tree
  rev=$(git -C "$here" rev-parse --short "$1^{commit}") || return 1
  tree=/tmp/corvane-speed/$rev
  if [ ! -d "$tree" ]; then
    mkdir -p /tmp/corvane-speed
    git -C "$here" worktree add --detach "$tree" "$rev" >/dev/null 2>&1 || return 1
  fi
  cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null &&
    nice -n 19 cmake --build "$tree/build" -j"$jobs" >/dev/null || return 1
  echo "$tree/build"
}

builds=()
for b in "$@"; do
  dir=$(build_of "$b") || { echo "speed: cannot build $b" >&2; exit 1; }
  builds+=("$dir")
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT

# One measurement of every figure of build $2 (index $1), appended as "index figure value".
measure() {
  local i=$1 dir=$2 out
  if [ -x "$dir/tools/perft/perft" ]; then
    out=$("$dir/tools/perft/perft" "$kiwipete" 5)
    echo "$i perft_nps $(awk '/^nps/ { print $2 }' <<<"$out")" >>"$results"
    echo "$i perft_total $(awk '/^total/ { print $2 }' <<<"$out")" >>"$results"
  fi
  if [ -x "$dir/tools/bench/bench" ]; then
    out=$("$dir/tools/bench/bench" $depth)
    echo "$i bench_nps $(awk '/^nps/ { print $2 }' <<<"$out")" >>"$results"
    echo "$i bench_total $(awk '/^total/ { print $2 }' <<<"$out")" >>"$results"
  fi
  if [ -x "$dir/tools/evalspeed/evalspeed" ]; then
    out=$("$dir/tools/evalspeed/evalspeed")
    echo "$i eval_warm $(awk -F: '/pawn table warm/ { print $2 + 0 }' <<<"$out")" >>"$results"
    echo "$i eval_cold $(awk -F: '/pawn table cold/ { print $2 + 0 }' <<<"$out")" >>"$results"
    echo "$i eval_cached $(awk -F: '/score-table hits/ { print $2 + 0 }' <<<"$out")" >>"$results"
  fi
  if $with_performance && [ -x "$dir/corvane" ]; then
    out=$(cd "$dir" && printf 'performance\nquit\n' | timeout 60 ./corvane 2>/dev/null)
    # "Generated N moves in S seconds" and "Generated/Made/Unmade N moves in S seconds".
    awk -v i="$i" -v f="$results" '
      {
        for (k = 1; k + 4 <= NF; k++) {
          if ($k == "Generated") printf "%s perf_gen %d\n", i, $(k + 1) / $(k + 4) >> f
          if ($k == "Generated/Made/Unmade") printf "%s perf_make %d\n", i, $(k + 1) / $(k + 4) >> f
        }
      }
    ' <<<"$out"
  fi
}

echo "speed: $runs runs on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= runs; r++)); do
  for i in "${!builds[@]}"; do measure "$i" "${builds[$i]}"; done
done

names=(perft_total perft_nps bench_total bench_nps eval_warm eval_cold eval_cached perf_gen perf_make)
labels=("perft Kiwipete 5: leaves" "perft Kiwipete 5: nodes/s" "bench: node total"
        "bench: nodes/s" "evalspeed: evals/s, pawn table warm" "evalspeed: evals/s, pawn table cold"
        "evalspeed: score-table hits/s" "performance: generated moves/s"
        "performance: generated+made moves/s")
for i in "${!builds[@]}"; do
  echo "build $((i + 1)): ${builds[$i]}"
done
printf "%-40s" "figure (best / median of $runs)"
for i in "${!builds[@]}"; do printf " %27s" "build $((i + 1))"; done
echo
for k in "${!names[@]}"; do
  printf "%-40s" "${labels[$k]}"
  for i in "${!builds[@]}"; do
    cell=$(awk -v i="$i" -v n="${names[$k]}" '$1 == i && $2 == n { print $3 }' "$results" |
      sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        printf "%d / %d", v[NR], v[int((NR + 1) / 2)] }')
    printf " %27s" "$cell"
  done
  echo
done
echo "speed: load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
