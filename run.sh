#!/usr/bin/env bash
# Installs what playing needs (a compiler and CMake) when it is missing, builds the Release
# programs and starts one: corvane, or with --learn as the first argument the learning form
# corvane-learn. The other arguments are the engine's own (xb, hash N, ...).
#
# It says on standard error that it is building and prints nothing more unless the build fails
# (then the end of the build's log, build/run-sh.log); standard output carries only the engine's
# lines, so that an interface can start "./run.sh xb".
set -euo pipefail
cd "$(dirname "$0")"
program=build/release/corvane
target=corvane
if [ "${1:-}" = --learn ]; then
  program=build/release/learn/corvane-learn
  target=corvane-learn
  shift
fi
log=build/run-sh.log
mkdir -p build
echo "run.sh: building $target (Release) quietly; the log is $log" >&2
if ! { ./scripts/install-deps.sh --play && cmake --preset release &&
       cmake --build --preset release -j"$(nproc)" --target "$target"; } >"$log" 2>&1 </dev/null; then
  echo "run.sh: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
exec "./$program" "$@"
