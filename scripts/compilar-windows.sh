#!/usr/bin/env bash
# The Windows program, cross-built on Debian: installs what is missing (mingw-w64, Wine, NSIS,
# Debian's source packages), builds the libraries once per machine into a prefix outside the
# checkout (scripts/windows/bibliotecas.sh), cross-builds the program and its tests into
# build-windows/ and packages
#   build-windows/pacote/arbenta-fiscal-win64.zip         the program folder, ready to unpack
#   build-windows/pacote/arbenta-fiscal-instalador.exe    a per-user installer (NSIS)
#   ARBENTA_WIN_CACHE   where the library prefixes live (default ~/.cache/arbenta-win64)
#   JOBS                parallel compile jobs (default 8)
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
cd "$RAIZ"
source scripts/windows/comum.sh
JOBS=${JOBS:-8}
export JOBS
inicio=$SECONDS

./scripts/instalar-dependencias.sh --windows

PREFIXO=$(prefixo_bibliotecas)
[ -f "$PREFIXO/.completo" ] || { echo "as bibliotecas de Windows não foram construídas" >&2; exit 1; }

# A build made against another prefix (a new key) starts afresh: its cache names that prefix.
if [ "$(cat "$PASTA_WINDOWS/.prefixo" 2>/dev/null)" != "$PREFIXO" ]; then
  rm -rf "$PASTA_WINDOWS"
  mkdir -p "$PASTA_WINDOWS"
  echo "$PREFIXO" > "$PASTA_WINDOWS/.prefixo"
fi
cmake -S . -B "$PASTA_WINDOWS" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$RAIZ/cmake/windows-mingw64.cmake" -DARBENTA_WIN_PREFIX="$PREFIXO" \
  -DCMAKE_PREFIX_PATH="$PREFIXO" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DARBENTA_TESTS=ON -DARBENTA_WERROR=ON >/dev/null
cmake --build "$PASTA_WINDOWS" -j"$JOBS"

# The program folder: the executable, every DLL it loads (Qt's, the libraries', the mingw
# runtime's), the plugins it needs, its icon, Qt's Portuguese texts and the user's README.
PACOTE="$PASTA_WINDOWS/pacote"
PROGRAMA="$PACOTE/arbenta-fiscal"
rm -rf "$PACOTE"
mkdir -p "$PROGRAMA/platforms" "$PROGRAMA/styles" "$PROGRAMA/imageformats" "$PROGRAMA/translations"
cp "$PASTA_WINDOWS/src/app/arbenta.exe" "$PROGRAMA/"
cp "$PREFIXO/plugins/platforms/qwindows.dll" "$PREFIXO/plugins/platforms/qoffscreen.dll" "$PROGRAMA/platforms/"
cp "$PREFIXO/plugins/styles/qwindowsvistastyle.dll" "$PROGRAMA/styles/"
cp "$PREFIXO/plugins/imageformats/qico.dll" "$PROGRAMA/imageformats/"
for dll in $(dlls_necessarias "$PREFIXO" "$PROGRAMA/arbenta.exe" "$PROGRAMA"/*/*.dll | sort -u); do
  cp "$dll" "$PROGRAMA/"
done
# Qt looks for its plugins and texts beside the executable.
printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' > "$PROGRAMA/qt.conf"
for qm in /usr/share/qt6/translations/qtbase_pt_BR.qm; do
  [ -f "$qm" ] && cp "$qm" "$PROGRAMA/translations/"
done
[ -f resources/logo.ico ] && cp resources/logo.ico "$PROGRAMA/"
# The README's sections for the user, as Windows text (CRLF).
awk '/^## /{mostrar = ($0 ~ /^## (What it does|Settings|On Windows)$/)} mostrar' README.md |
  sed 's/$/\r/' > "$PROGRAMA/LEIA-ME.txt"
find "$PROGRAMA" \( -name '*.exe' -o -name '*.dll' \) -exec "$MINGW-strip" --strip-unneeded {} +

(cd "$PACOTE" && rm -f arbenta-fiscal-win64.zip && zip -qr9 arbenta-fiscal-win64.zip arbenta-fiscal)

# The installer: every file of the program folder, listed once for the install and once for
# the uninstall, which removes those files only and so leaves the user's data in place.
INSTALAR="$PACOTE/instalar.nsh"
REMOVER="$PACOTE/remover.nsh"
: > "$INSTALAR"
: > "$REMOVER"
while read -r pasta; do
  rel=${pasta#"$PROGRAMA"}; rel=${rel#/}; win=${rel//\//\\}
  echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >> "$INSTALAR"
  for f in "$pasta"/*; do
    [ -f "$f" ] || continue
    echo "File \"$(realpath "$f")\"" >> "$INSTALAR"
    echo "Delete \"\$INSTDIR\\${win:+$win\\}$(basename "$f")\"" >> "$REMOVER"
  done
  [ -n "$rel" ] && echo "RMDir \"\$INSTDIR\\$win\"" >> "$REMOVER.pastas"
done < <(find "$PROGRAMA" -type d | sort)
[ -f "$REMOVER.pastas" ] && sort -r "$REMOVER.pastas" >> "$REMOVER" && rm "$REMOVER.pastas"
ICONE=()
[ -f resources/logo.ico ] && ICONE=(-DICONE="$RAIZ/resources/logo.ico")
makensis -V2 -DINSTALAR="$(realpath "$INSTALAR")" -DREMOVER="$(realpath "$REMOVER")" "${ICONE[@]}" \
  -DSAIDA="$(realpath "$PACOTE")/arbenta-fiscal-instalador.exe" scripts/windows/instalador.nsi
rm -f "$INSTALAR" "$REMOVER"

echo "Pacote: $PACOTE/arbenta-fiscal-win64.zip ($(du -h "$PACOTE/arbenta-fiscal-win64.zip" | cut -f1))"
echo "Instalador: $PACOTE/arbenta-fiscal-instalador.exe ($(du -h "$PACOTE/arbenta-fiscal-instalador.exe" | cut -f1))"
echo "compilar-windows: $((SECONDS - inicio)) s"
