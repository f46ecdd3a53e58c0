#!/usr/bin/env bash
# Installs what is missing, builds with the tests and runs the whole suite.
# Ends with one line "N passed, N failed".
#   --sanitizar   the same under AddressSanitizer and UndefinedBehaviorSanitizer, in its own
#                 build folder (build-sanitizado); any report fails the run.
set -uo pipefail
cd "$(dirname "$0")/.."
PASTA=build-testes
OPCOES=(-DARBENTA_TESTS=ON -DARBENTA_WERROR=ON)
if [ "${1:-}" = "--sanitizar" ]; then
  PASTA=build-sanitizado
  OPCOES+=(-DARBENTA_SANITIZE=ON)
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
./scripts/instalar-dependencias.sh --testes || exit 1
./scripts/compilar.sh "$PASTA" "${OPCOES[@]}" || { echo "0 passed, 1 failed"; exit 1; }
export QT_QPA_PLATFORM=offscreen
cd "$PASTA"
ctest --output-on-failure -j"$(nproc)" --timeout 900 2>&1 | tee ctest.log
STATUS=${PIPESTATUS[0]}
# One summary over every test case of every executable.
PASS=$(grep -hoE '^\[  PASSED  \] [0-9]+' Testing/Temporary/LastTest.log | awk '{s+=$4} END{print s+0}')
FAIL=$(grep -hcE '^\[  FAILED  \] [A-Za-z_0-9]+\.[A-Za-z_0-9/]+ \(' Testing/Temporary/LastTest.log | awk '{s+=$1} END{print s+0}')
if [ "$STATUS" -ne 0 ] && [ "$FAIL" -eq 0 ]; then FAIL=1; fi
echo "${PASS} passed, ${FAIL} failed"
exit "$STATUS"
