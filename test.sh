#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the Release build (slow tests
# included), the sanitizer build (everyday tests), and the fuzz targets for a short while.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
status=0
for preset in release debug-asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" || status=1
done
# Every fuzz target over its seed corpus, then a short bounded run.
./scripts/fuzz.sh "${FUZZ_SECONDS:-30}" || status=1
# A short match under a real chess interface (xboard on a virtual display) against fairymax: every
# game must end normally. The script bounds the whole match in time.
./scripts/install-deps.sh --match
./scripts/xboard-match.sh -n 4 -t 0:05 -i 0.1 -p tests/data/match-openings.fen -o build/match -d || status=1
exit $status
