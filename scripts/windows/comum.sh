# Shared by scripts/compilar-windows.sh and scripts/testar-windows.sh (sourced, not run).
MINGW=x86_64-w64-mingw32
PASTA_WINDOWS=build-windows
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# The library prefix: built on the first run of a machine, taken from the cache afterwards.
prefixo_bibliotecas() {
  "$RAIZ/scripts/windows/bibliotecas.sh" | tail -n 1
}

# The folders holding the DLLs a Windows program of ours loads: the prefix's, the GCC runtime's
# (libstdc++, libgcc) and mingw's own (winpthread; zlib from libz-mingw-w64-dev).
pastas_dll() {
  local prefixo=$1
  echo "$prefixo/bin"
  dirname "$("$MINGW-g++-posix" -print-file-name=libstdc++-6.dll)"
  echo "/usr/$MINGW/lib"
}

# Prints the full path of every DLL that the given executables and DLLs need, directly or
# through another DLL, found in the folders of pastas_dll; Windows' own DLLs are not there
# and are left out.
dlls_necessarias() {
  local prefixo=$1; shift
  local -a pastas fila
  mapfile -t pastas < <(pastas_dll "$prefixo")
  fila=("$@")
  declare -A visto=()
  while [ ${#fila[@]} -gt 0 ]; do
    local arquivo=${fila[0]}
    fila=("${fila[@]:1}")
    local nome
    while read -r nome; do
      local chave=${nome,,}
      [ -n "${visto[$chave]:-}" ] && continue
      visto[$chave]=1
      local pasta achado=""
      for pasta in "${pastas[@]}"; do
        achado=$(find "$pasta" -maxdepth 1 -iname "$nome" -print -quit 2>/dev/null)
        [ -n "$achado" ] && break
      done
      [ -z "$achado" ] && continue
      echo "$achado"
      fila+=("$achado")
    done < <("$MINGW-objdump" -p "$arquivo" | awk '/DLL Name:/ {print $3}')
  done
}

# A Windows path for a path of this machine (Wine's drive Z: is /).
caminho_windows() {
  local p
  p=$(realpath -m "$1")
  echo "Z:${p//\//\\}"
}

# A fresh Wine prefix of our own in the given folder: no crash dialog, no Mono or Gecko
# prompts, and the DLL folders on the search path.
preparar_wine() {
  local pasta=$1 prefixo=$2
  export WINEPREFIX="$pasta" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Qt's variables reach a Windows program only with Wine's prefix (QT_ ones are dropped).
  export WINEQT_QPA_PLATFORM=offscreen
  "$WINE64" wineboot -i >/dev/null 2>&1
  "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  local -a caminhos=()
  local d
  while read -r d; do caminhos+=("$(caminho_windows "$d")"); done < <(pastas_dll "$prefixo")
  WINEPATH=$(IFS=';'; echo "${caminhos[*]}")
  export WINEPATH
  "$WINESERVER" -w
}
