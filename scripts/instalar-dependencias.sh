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
  # Only the Windows syntax check: the cross compiler over the Linux headers.
  PACOTES+=(g++-mingw-w64-x86-64-posix)
elif [ "${1:-}" = "--fuzz" ]; then
  PACOTES+=(clang libclang-rt-dev)
elif [ "${1:-}" = "--testes" ]; then
  PACOTES+=(libgtest-dev libgmock-dev python3 python3-cryptography poppler-utils
            chromium chromium-driver xvfb xauth)
fi
FALTAM=()
for p in "${PACOTES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || FALTAM+=("$p")
done
if [ ${#FALTAM[@]} -gt 0 ]; then
  echo "Instalando: ${FALTAM[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${FALTAM[@]}"
fi
