#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the Release build (slow tests
# included) and the sanitizer build (everyday tests).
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
exit $status
