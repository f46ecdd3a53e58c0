#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for a while (not part of CI).
#   ./scripts/fuzz.sh <alvo> [segundos] [-- opções do libFuzzer]
#   alvo: csv (NF-e spreadsheet reader), xlsx (workbook reader and register import),
#         loja (store JSON and previous-installation file), ini (settings file),
#         html (HTML reader and the consultations' page readers), webdriver (the driver's
#         answers), chaves (key scan of text files).
# The corpus grows in build-fuzz/corpus/<alvo> from seeds written by the tests' fixtures
# (build-fuzz/sementes/<alvo>); inputs that crash are kept in build-fuzz/achados/<alvo>.
set -euo pipefail
cd "$(dirname "$0")/.."
ALVO="${1:-}"
SEGUNDOS="${2:-300}"
shift $(( $# >= 2 ? 2 : $# ))
[ "${1:-}" = "--" ] && shift
case "$ALVO" in
  csv|xlsx|loja|ini|html|webdriver|chaves) ;;
  *) echo "uso: $0 <csv|xlsx|loja|ini|html|webdriver|chaves> [segundos] [-- opções do libFuzzer]"; exit 2 ;;
esac
RAIZ="$(pwd)"
./scripts/instalar-dependencias.sh --testes
./scripts/instalar-dependencias.sh --fuzz

# The seeds come from the ordinary test build (the tests' helpers write them).
cmake -S . -B build-testes -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARBENTA_TESTS=ON -DARBENTA_WERROR=ON >/dev/null
cmake --build build-testes --target gerar_sementes_fuzz gerar_planilhas_nfe
SEMENTES="build-fuzz/sementes/$ALVO"
rm -rf "$SEMENTES"
mkdir -p "$SEMENTES" "build-fuzz/corpus/$ALVO" "build-fuzz/achados/$ALVO"
build-testes/tests/gerar_sementes_fuzz "$ALVO" "$SEMENTES"
if [ "$ALVO" = csv ]; then
  build-testes/bench/gerar_planilhas_nfe "$SEMENTES/nfe" --arquivos 3 --linhas 40 >/dev/null
  find "$SEMENTES/nfe" -type f -exec mv {} "$SEMENTES/" \;
  rm -rf "$SEMENTES/nfe"
fi

# The targets: every library with coverage and the sanitizers, built by clang.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DARBENTA_FUZZ=ON -DARBENTA_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_$ALVO"

# Scratch files of the targets go to memory when there is a tmpfs.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
MAX_LEN=65536
[ "$ALVO" = ini ] && MAX_LEN=8192
exec "build-fuzz/fuzz/fuzz_$ALVO" "build-fuzz/corpus/$ALVO" "$SEMENTES" \
  -max_total_time="$SEGUNDOS" -max_len="$MAX_LEN" -rss_limit_mb=2048 -timeout=20 \
  -artifact_prefix="$RAIZ/build-fuzz/achados/$ALVO/" -print_final_stats=1 "$@"
