#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) and runs
# each one over its seed corpus and then for a bounded time, as many at once as there are cores.
#   scripts/fuzz.sh [seconds per target] [target ...]
# New inputs go to build/fuzz/found/<target>; a crash leaves its input in build/fuzz/artifacts and
# makes the script fail. Inputs that found a fault belong in tests/fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
mkdir -p build/fuzz/artifacts
# The targets' scratch files go to a temporary folder of the run's own, removed at its end: a
# target removes its own files when it ends normally, and this catches what a crash leaves.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

run_target() {
  local t=$1 found=$root/build/fuzz/found/$1
  mkdir -p "$found"
  # -close_fd_mask=1 silences the engine's standard output; errors still reach stderr.
  "$root"/build/fuzz/tests/fuzz/fuzz_"$t" "$found" "$root/tests/fuzz/corpus/$t" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=4096 \
    -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$root"/build/fuzz/artifacts/"$t"- 2>"$root"/build/fuzz/"$t".log
}

# Batches of as many targets as there are cores; each target's status is collected from its own
# process.
status=0
cores=${FUZZ_JOBS:-$(nproc)}
for ((first = 0; first < ${#targets[@]}; first += cores)); do
  batch=("${targets[@]:first:cores}")
  pids=()
  for t in "${batch[@]}"; do
    echo "== fuzz_$t: ${seconds}s"
    run_target "$t" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    t=${batch[$i]}
    if wait "${pids[$i]}"; then
      echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' build/fuzz/"$t".log | awk '{print $2}') inputs, no fault"
    else
      echo "fuzz_$t FAILED:"
      tail -n 40 build/fuzz/"$t".log
      status=1
    fi
  done
done
exit $status
