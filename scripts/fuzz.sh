#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) and runs
# each one over its seed corpus and then for a bounded time.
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
status=0
for t in "${targets[@]}"; do
  found=$root/build/fuzz/found/$t
  mkdir -p "$found"
  echo "== fuzz_$t: ${seconds}s"
  # -close_fd_mask=1 silences the engine's standard output; errors still reach stderr.
  if ! "$root"/build/fuzz/tests/fuzz/fuzz_"$t" "$found" "$root/tests/fuzz/corpus/$t" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=4096 \
      -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$root"/build/fuzz/artifacts/"$t"- 2>build/fuzz/"$t".log; then
    echo "fuzz_$t FAILED:"
    tail -n 40 build/fuzz/"$t".log
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' build/fuzz/"$t".log | tail -n 2 || true
  fi
done
exit $status
