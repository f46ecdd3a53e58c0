#!/usr/bin/env bash
# Installs what is missing, builds with the tests and runs the whole suite.
# Ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/instalar-dependencias.sh --testes || exit 1
./scripts/compilar.sh build-testes -DARBENTA_TESTS=ON -DARBENTA_WERROR=ON || { echo "0 passed, 1 failed"; exit 1; }
export QT_QPA_PLATFORM=offscreen
cd build-testes
ctest --output-on-failure -j"$(nproc)" --timeout 900 2>&1 | tee ctest.log
STATUS=${PIPESTATUS[0]}
# One summary over every test case of every executable.
PASS=$(grep -hoE '^\[  PASSED  \] [0-9]+' Testing/Temporary/LastTest.log | awk '{s+=$4} END{print s+0}')
FAIL=$(grep -hcE '^\[  FAILED  \] [A-Za-z_0-9]+\.[A-Za-z_0-9/]+ \(' Testing/Temporary/LastTest.log | awk '{s+=$1} END{print s+0}')
if [ "$STATUS" -ne 0 ] && [ "$FAIL" -eq 0 ]; then FAIL=1; fi
echo "${PASS} passed, ${FAIL} failed"
exit "$STATUS"
