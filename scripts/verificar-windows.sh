#!/usr/bin/env bash
# Checks that every source file under src/ and tests/, its Windows branches included, compiles
# for Windows:
# mingw-w64 in syntax-only mode, with the Linux Qt and library headers standing in for the
# Windows ones (searched after mingw's own, so the C and Windows headers are mingw's). Nothing is
# linked or run (scripts/compilar-windows.sh builds and links the real thing). Ends with one line
# "N files, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/instalar-dependencias.sh --windows || exit 1
CXX=x86_64-w64-mingw32-g++-posix
QT=/usr/include/x86_64-linux-gnu/qt6
FLAGS=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
       # Qt's headers declare their classes dllimport; without the import libraries that
       # attribute means nothing here.
       -Wno-attributes -Wno-ignored-attributes
       -DUNICODE -D_UNICODE -DQT_NO_DEBUG -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_TESTLIB_LIB
       -Isrc -Itests/support -Itests/pdf -DARBENTA_DADOS_TESTE='"tests/dados"'
       -idirafter "$QT" -idirafter "$QT/QtCore" -idirafter "$QT/QtGui" -idirafter "$QT/QtWidgets" -idirafter "$QT/QtTest"
       -idirafter /usr/include/x86_64-linux-gnu -idirafter /usr/include)
mapfile -t ARQUIVOS < <(find src tests -name '*.cpp' | sort)
FALHAS=0
TEMP=$(mktemp -d)
trap 'rm -rf "$TEMP"' EXIT
# Eight compilers at most (JOBS); each file's messages are kept and printed together.
printf '%s\n' "${ARQUIVOS[@]}" | xargs -P "${JOBS:-8}" -I{} sh -c \
  'pasta=$1; arquivo=$2; shift 2; log="$pasta/$(echo "$arquivo" | tr / _).log"
   '"$CXX"' "$@" "$arquivo" 2>"$log" || echo "$arquivo" >> "$pasta/falhas"' \
  _ "$TEMP" {} "${FLAGS[@]}"
if [ -f "$TEMP/falhas" ]; then
  FALHAS=$(wc -l < "$TEMP/falhas")
  while read -r f; do
    echo "=== $f"
    cat "$TEMP/$(echo "$f" | tr / _).log"
  done < "$TEMP/falhas"
fi
echo "${#ARQUIVOS[@]} files, ${FALHAS} failed"
[ "$FALHAS" -eq 0 ]
