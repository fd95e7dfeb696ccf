#!/usr/bin/env bash
# Installs what playing needs (a compiler and CMake) when it is missing, builds the Release
# engine and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --play
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target corvane
exec ./build/release/corvane "$@"
