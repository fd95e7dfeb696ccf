#!/usr/bin/env bash
# Installs what is missing, builds the Release engine and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target corvane
exec ./build/release/corvane "$@"
