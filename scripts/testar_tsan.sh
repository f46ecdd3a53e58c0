#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer into ./build-tsan and runs them (not part of CI: a
# sanitized Qt is not available, so reports through Qt's event queue are suppressed as Qt's own;
# see tests/sanitizers/tsan.supp). Ends with the number of reports.
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/instalar-dependencias.sh --testes || exit 1
./scripts/compilar.sh build-tsan -DARBENTA_TESTS=ON -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread || exit 1
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=0 die_after_fork=0 suppressions=$PWD/tests/sanitizers/tsan.supp"
cd build-tsan
ctest --output-on-failure -j"$(nproc)" --timeout 1800 2>&1 | tee ctest.log
STATUS=${PIPESTATUS[0]}
echo "$(grep -c 'WARNING: ThreadSanitizer' Testing/Temporary/LastTest.log) relatos do ThreadSanitizer"
exit "$STATUS"
