#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Extra arguments go to the program
# (for example --minimized). Data lives beside the binary unless ARBENTA_BASE_DIR is set.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/instalar-dependencias.sh
./scripts/compilar.sh build -DARBENTA_TESTS=OFF
exec ./build/src/app/arbenta "$@"
