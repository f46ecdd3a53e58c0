#!/usr/bin/env bash
# Configures and builds into ./build (or the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
PASTA="${1:-build}"
shift || true
cmake -S . -B "$PASTA" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$PASTA"
