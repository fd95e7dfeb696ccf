#!/usr/bin/env bash
# Installs what playing needs (a compiler and CMake) when it is missing, builds the Release
# engine and starts it. Everything before the engine starts goes to standard error, so that an
# interface that runs "./run.sh xb" reads only the engine's own output.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --play >&2
cmake --preset release >&2
cmake --build --preset release -j"$(nproc)" --target corvane >&2
exec ./build/release/corvane "$@"
