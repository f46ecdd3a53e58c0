#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need (only what is missing).
set -euo pipefail
PACOTES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools
  libssl-dev nlohmann-json3-dev libcurl4-openssl-dev libgumbo-dev
  libzip-dev libexpat1-dev libdeflate-dev zlib1g-dev
  libx11-dev libxtst-dev libxcb1-dev
  fonts-noto-color-emoji qt6-translations-l10n
)
if [ "${1:-}" = "--windows" ]; then
  # The Windows program: the cross toolchain, Debian's source packages of the libraries
  # (dpkg-dev unpacks them), Wine to run the tests, NSIS for the installer.
  PACOTES+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
            libz-mingw-w64-dev dpkg-dev patch perl xz-utils zip unzip wine64 nsis
            python3 python3-cryptography poppler-utils)
elif [ "${1:-}" = "--fuzz" ]; then
  PACOTES+=(clang libclang-rt-dev)
elif [ "${1:-}" = "--testes" ]; then
  PACOTES+=(libgtest-dev libgmock-dev python3 python3-cryptography poppler-utils
            chromium chromium-driver xvfb xauth)
fi
# The libraries of the Windows program are built from Debian's source packages: apt needs the
# deb-src lines of the archive it already uses.
FONTES_APT=/etc/apt/sources.list.d/arbenta-fontes.sources
ATUALIZAR=0
if [ "${1:-}" = "--windows" ] && ! apt-get source --print-uris -qq qt6-base >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n 's/^Types: deb$/Types: deb-src/p; /^Types:/!p' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee "$FONTES_APT" >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "${FONTES_APT%.sources}.list" >/dev/null
  fi
  ATUALIZAR=1
fi
FALTAM=()
for p in "${PACOTES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || FALTAM+=("$p")
done
if [ ${#FALTAM[@]} -gt 0 ] || [ "$ATUALIZAR" -eq 1 ]; then
  echo "Instalando: ${FALTAM[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  [ ${#FALTAM[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${FALTAM[@]}"
fi
