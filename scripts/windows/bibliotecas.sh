#!/usr/bin/env bash
# Builds the Windows libraries into a prefix kept outside the checkout and prints the prefix's
# path as its last line. Every library is cross-built from Debian's own source package (its
# patches applied), with the toolchain file of the repository:
#   Qt (Core, Gui, Widgets, Test; the windows and offscreen platforms; the Windows styles),
#   OpenSSL (libcrypto, for Fernet), curl (Schannel), expat, libzip, libdeflate, gumbo,
#   GoogleTest; zlib is Debian's libz-mingw-w64-dev, nlohmann-json the host's headers.
# The prefix is $ARBENTA_WIN_CACHE (default ~/.cache/arbenta-win64)/<key>, where the key is a
# hash of this recipe, of the source package versions and of the versions of the mingw toolchain
# and of the host Qt tools. The .pc files and CMake configurations inside hold that absolute
# path, so a prefix is never moved: a new key builds a new prefix. A library that was built is
# marked done, so an interrupted build resumes where it stopped.
#   --prefixo   prints the prefix's path only; exit status 0 when it is complete
#   JOBS        parallel compile jobs (default 8)
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/../.." && pwd)
TOOLCHAIN="$RAIZ/cmake/windows-mingw64.cmake"
JOBS=${JOBS:-8}
CACHE=${ARBENTA_WIN_CACHE:-$HOME/.cache/arbenta-win64}
MINGW=x86_64-w64-mingw32
FONTES_DEB=(qt6-base openssl curl expat libzip libdeflate googletest litehtml)
HOST_QT=/usr
HOST_QT_CMAKE=/usr/lib/x86_64-linux-gnu/cmake

msg() { echo "[bibliotecas] $*" >&2; }

# The .dsc of each source package that apt would fetch now (asks apt, downloads nothing).
dsc_de() {
  apt-get source --print-uris -qq "$1" 2>/dev/null | awk '$2 ~ /\.dsc$/ {print $2; exit}'
}

declare -A DSC
for p in "${FONTES_DEB[@]}"; do
  DSC[$p]=$(dsc_de "$p")
  [ -n "${DSC[$p]}" ] || { msg "apt não conhece o pacote-fonte $p (falta uma linha deb-src?)"; exit 1; }
done

versoes() {
  cat "$0" "$TOOLCHAIN" | sha256sum
  for p in "${FONTES_DEB[@]}"; do echo "${DSC[$p]}"; done
  "$MINGW-g++-posix" --version | head -1
  dpkg-query -W g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev qt6-base-dev qt6-base-dev-tools nlohmann-json3-dev
}
CHAVE=$(versoes | sha256sum | cut -c1-16)
PREFIXO="$CACHE/$CHAVE"
if [ "${1:-}" = "--prefixo" ]; then
  # Only the path, and whether that prefix is complete (exit status); nothing is built.
  echo "$PREFIXO"
  [ -f "$PREFIXO/.completo" ]
  exit
fi
if [ -f "$PREFIXO/.completo" ]; then
  msg "prefixo em cache: $PREFIXO"
  echo "$PREFIXO"
  exit 0
fi
msg "construindo o prefixo $PREFIXO (chave: $CHAVE)"
mkdir -p "$PREFIXO" "$CACHE/fontes"
versoes > "$PREFIXO/.receita"
OBRA=$(mktemp -d "$CACHE/obra.XXXXXX")
trap 'rm -rf "$OBRA"' EXIT

# Debian's host Qt tools build the target Qt and the program; they must be the same version.
QT_HOST_VERSAO=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools | sed 's/+.*//')
QT_ALVO_VERSAO=$(echo "${DSC[qt6-base]}" | sed -E 's/^qt6-base_//; s/\+.*//')
if [ "$QT_HOST_VERSAO" != "$QT_ALVO_VERSAO" ]; then
  msg "as ferramentas Qt do sistema ($QT_HOST_VERSAO) diferem do Qt de Windows ($QT_ALVO_VERSAO)"
  exit 1
fi

# Downloads the source package once into the cache's fontes/ and unpacks it with its patches.
# litehtml's Debian part is no longer in the archive; only its upstream tarball is used.
unpack() {
  local pacote=$1 dsc=${DSC[$1]} destino="$OBRA/$1"
  if [ ! -f "$CACHE/fontes/$dsc" ]; then
    (cd "$CACHE/fontes" && apt-get source --download-only -qq "$pacote" >/dev/null 2>&1) || true
  fi
  if [ "$pacote" = litehtml ]; then
    mkdir -p "$destino"
    tar xzf "$CACHE/fontes/"litehtml_*.orig.tar.gz -C "$destino" --strip-components=1
  else
    [ -f "$CACHE/fontes/$dsc" ] || { msg "não foi possível baixar $pacote"; exit 1; }
    dpkg-source --no-check -x "$CACHE/fontes/$dsc" "$destino" >"$OBRA/$pacote.dpkg-source.log" 2>&1 ||
      { cat "$OBRA/$pacote.dpkg-source.log" >&2; exit 1; }
  fi
  echo "$destino"
}

feito() { [ -f "$PREFIXO/.feito-$1" ]; }
marcar() { touch "$PREFIXO/.feito-$1"; msg "$1 pronto"; }

CMAKE_COMUM=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DARBENTA_WIN_PREFIX="$PREFIXO"
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIXO"
             -DCMAKE_PREFIX_PATH="$PREFIXO")
cmake_lib() { # source folder, then options
  local fonte=$1; shift
  cmake -S "$fonte" -B "$fonte/_build" "${CMAKE_COMUM[@]}" "$@" >"$fonte/_build.log" 2>&1 ||
    { tail -n 40 "$fonte/_build.log" >&2; exit 1; }
  cmake --build "$fonte/_build" -j"$JOBS" >>"$fonte/_build.log" 2>&1 ||
    { tail -n 40 "$fonte/_build.log" >&2; exit 1; }
  cmake --install "$fonte/_build" >>"$fonte/_build.log" 2>&1
}

construir_qt() {
  local fonte
  fonte=$(unpack qt6-base)
  # Only what the program uses. tabletevent needs a header Debian's tarball lacks; directwrite3
  # does not link in 6.4.2.
  (cd "$fonte" && ./configure -prefix "$PREFIXO" -release -shared \
     -xplatform win32-g++ -qt-host-path "$HOST_QT" \
     -nomake examples -nomake tests -no-opengl -no-icu -no-dbus -no-feature-vulkan \
     -no-feature-sql -no-feature-printsupport -no-feature-xml -no-feature-network \
     -no-feature-concurrent -no-feature-tabletevent -no-feature-directwrite3 \
     -schannel -no-openssl -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre -no-libjpeg \
     -- -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQT_HOST_PATH_CMAKE_DIR="$HOST_QT_CMAKE" \
        -DARBENTA_WIN_PREFIX="$PREFIXO") >"$fonte/_configure.log" 2>&1 ||
    { tail -n 60 "$fonte/_configure.log" >&2; exit 1; }
  cmake --build "$fonte" -j"$JOBS" >"$fonte/_build.log" 2>&1 || { tail -n 60 "$fonte/_build.log" >&2; exit 1; }
  cmake --install "$fonte" >>"$fonte/_build.log" 2>&1
}

construir_openssl() {
  # The configuration file is looked for in the folder that Windows builds of OpenSSL use, one
  # that only administrators write, not under this machine's prefix path (which any user could
  # create on the user's machine).
  local fonte
  fonte=$(unpack openssl)
  (cd "$fonte" &&
   CC=gcc-posix ./Configure mingw64 --cross-compile-prefix="$MINGW-" --prefix="$PREFIXO" \
     --libdir=lib --openssldir="C:/Program Files/Common Files/SSL" no-tests shared >"_configure.log" 2>&1 &&
   make -j"$JOBS" build_libs >"_build.log" 2>&1 &&
   make install_dev install_runtime_libs >>"_build.log" 2>&1) ||
    { tail -n 40 "$fonte/_build.log" "$fonte/_configure.log" >&2; exit 1; }
}

construir_curl() {
  local fonte
  fonte=$(unpack curl)
  # Schannel speaks TLS with Windows' own certificate store; no bundle path of this machine
  # may end up inside the DLL.
  cmake_lib "$fonte" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_ZLIB=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DENABLE_MANUAL=OFF
}

construir_expat() {
  local fonte
  fonte=$(unpack expat)
  # Debian builds expat with autotools, which define XML_DTD and XML_NS as 1; its security
  # patches test "XML_DTD == 1", which the CMake header's bare defines fail to compile.
  sed -i -E 's/^#cmakedefine (XML_DTD|XML_NS)$/#cmakedefine \1 1/' "$fonte/expat/expat_config.h.cmake"
  cmake_lib "$fonte/expat" -DBUILD_SHARED_LIBS=ON -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
}

construir_libzip() {
  local fonte
  fonte=$(unpack libzip)
  cmake_lib "$fonte" -DBUILD_SHARED_LIBS=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF
}

# A pkg-config file for a library built without one: name, description, version, libs, cflags.
escrever_pc() {
  mkdir -p "$PREFIXO/lib/pkgconfig"
  cat > "$PREFIXO/lib/pkgconfig/$1.pc" <<PC
prefix=$PREFIXO
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2
Version: $3
Libs: -L\${libdir} $4
Cflags: -I\${includedir} $5
PC
}

construir_libdeflate() {
  local fonte
  fonte=$(unpack libdeflate)
  (cd "$fonte" && make -j"$JOBS" CC="$MINGW-gcc-posix" AR="$MINGW-ar" libdeflate.dll \
     >_build.log 2>&1) || { tail -n 40 "$fonte/_build.log" >&2; exit 1; }
  # Its install target leaves out the import library; the files are placed here.
  install -Dm644 "$fonte/libdeflate.h" "$PREFIXO/include/libdeflate.h"
  install -Dm755 "$fonte/libdeflate.dll" "$PREFIXO/bin/libdeflate.dll"
  install -Dm644 "$fonte/libdeflate.lib" "$PREFIXO/lib/libdeflate.dll.a"
  local versao
  versao=$(sed -nE 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]+"([^"]+)"/\1/p' "$fonte/libdeflate.h")
  escrever_pc libdeflate "Fast implementation of DEFLATE, zlib, and gzip" "$versao" -ldeflate -DLIBDEFLATE_DLL
}

construir_gumbo() {
  local fonte
  fonte=$(unpack litehtml)
  # litehtml's tarball carries gumbo 0.10.1, the release Debian's libgumbo-dev is built from.
  local g="$fonte/src/gumbo"
  mkdir -p "$g/_obj" "$PREFIXO/lib"
  for c in "$g"/*.c; do
    "$MINGW-gcc-posix" -std=c99 -O2 -I"$g/include" -I"$g/include/gumbo" -c "$c" \
      -o "$g/_obj/$(basename "$c" .c).o"
  done
  "$MINGW-ar" rcs "$PREFIXO/lib/libgumbo.a" "$g"/_obj/*.o
  # The public headers only, as libgumbo-dev has them (litehtml's gumbo.h finds tag_enum.h in
  # gumbo/; the others are the parser's own and would shadow names such as error.h).
  install -Dm644 "$g/include/gumbo.h" "$PREFIXO/include/gumbo.h"
  install -Dm644 "$g/include/gumbo/tag_enum.h" "$PREFIXO/include/gumbo/tag_enum.h"
  escrever_pc gumbo "Google's HTML5 parser library" 0.10.1 -lgumbo ""
}

construir_googletest() {
  local fonte
  fonte=$(unpack googletest)
  cmake_lib "$fonte" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

construir_json() {
  # Header-only: the host's package, placed in the prefix with its CMake configuration.
  mkdir -p "$PREFIXO/include" "$PREFIXO/share/cmake"
  cp -r /usr/include/nlohmann "$PREFIXO/include/"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIXO/share/cmake/"
}

for biblioteca in json gumbo libdeflate expat libzip openssl curl googletest qt; do
  feito "$biblioteca" && continue
  msg "construindo $biblioteca"
  inicio=$SECONDS
  "construir_$biblioteca"
  marcar "$biblioteca"
  msg "$biblioteca: $((SECONDS - inicio)) s"
done
touch "$PREFIXO/.completo"
msg "prefixo pronto: $PREFIXO ($(du -sh "$PREFIXO" | cut -f1))"
echo "$PREFIXO"
