#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the Release build (slow tests
# included), the sanitizer build (everyday tests), and the fuzz targets for a short while.
# JOBS in the environment sets the number of parallel compile and test jobs (default: every core),
# for example "JOBS=2 ./test.sh" on a shared machine.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: JOBS must be a whole number above 0" >&2; exit 2; }
status=0
passed=0
failed=0
skipped=0
# The tests and programs of the run keep their scratch files in a temporary folder of the run's
# own, removed at the end; whatever of this program's is still there then was left behind.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/corvane-test-run.XXXXXX")
trap 'rm -rf "$run_tmp"' EXIT
export TMPDIR=$run_tmp
for preset in release debug-asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  log=build/$preset/ctest-summary.log
  ctest --preset "$preset" -j"$jobs" | tee "$log" || status=1
  # "N% tests passed, F tests failed out of T"; below it the tests that did not run, each
  # marked "(Skipped)" (counted in T, not in F) or "(Disabled)" (in neither).
  if summary=$(grep -E 'tests failed out of [0-9]+' "$log" | tail -n 1); then
    f=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
    t=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
    s=$(grep -cE '^\s+[0-9]+ - .* \(Skipped\)$' "$log" || true)
    d=$(grep -cE '^\s+[0-9]+ - .* \(Disabled\)$' "$log" || true)
    passed=$((passed + t - f - s))
    failed=$((failed + f))
    skipped=$((skipped + s + d))
  else
    status=1
  fi
done
# The board window under a virtual display, driven by xdotool, in both builds: one count each.
for preset in release debug-asan; do
  if ./scripts/gui-xvfb-test.sh "build/$preset/learn/corvane-gui"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
  fi
done
# The Windows, 32-bit x86 and 32-bit ARM builds, checked under wine and qemu-user: one count, and
# one skipped where a target could not be run on this machine (the script says which and why).
./scripts/install-deps.sh --cross
if ./scripts/cross-check.sh -j$((jobs < 2 ? jobs : 2)) | tee build/cross-check.out; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  status=1
fi
if grep -q '^cross-check .* [1-9][0-9]* skipped' build/cross-check.out; then skipped=$((skipped + 1)); fi
# Every fuzz target over its seed corpus, then a short bounded run (20 s each).
if ./scripts/fuzz.sh "${FUZZ_SECONDS:-20}"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
# Short matches under a real chess interface (xboard on a virtual display) against fairymax: every
# game must end normally. Each program plays from common openings, and from openings in which the
# side to move is in check (xboard then switches the engine's colour twice before go); the console
# form also plays the variant without castling, whose set-up lines have no castling field. The
# script bounds each match in time.
./scripts/install-deps.sh --match
match() {
  local name=$1
  shift
  if ./scripts/xboard-match.sh "$@" -n 4 -t 0:05 -i 0.1 -o "build/match-$name" -d; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
  fi
}
for engine in corvane corvane-learn; do
  match "$engine" -e "$engine" -p tests/data/match-openings.fen
  match "$engine-in-check" -e "$engine" -p tests/data/match-in-check.fen
done
match corvane-nocastle -e corvane -v nocastle
# Nothing of the run's may stay in its temporary folder. Tests that name /tmp itself are not seen
# here; they remove their folders as the others do.
left=$(find "$run_tmp" -mindepth 1 -maxdepth 1 -name 'corvane*' -printf '%f ')
if [ -z "$left" ]; then
  passed=$((passed + 1))
else
  echo "test.sh: left in the temporary folder: $left"
  failed=$((failed + 1))
  status=1
fi
# The closing line counts every test of both builds, plus the window checks, the cross-build check,
# the fuzz run, each match and the check of the temporary folder as one each.
echo "tests: $passed passed, $failed failed, $skipped skipped"
exit $status
