# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads: std::thread and
# std::mutex need them). The libraries come from the prefix that scripts/compilar-windows.sh
# builds; its path is given as ARBENTA_WIN_PREFIX (cache variable or environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ARBENTA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ARBENTA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ARBENTA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ARBENTA_MINGW}-windres)
set(CMAKE_AR ${ARBENTA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ARBENTA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ARBENTA_WIN_PREFIX AND DEFINED ENV{ARBENTA_WIN_PREFIX})
  set(ARBENTA_WIN_PREFIX "$ENV{ARBENTA_WIN_PREFIX}")
endif()
# try_compile projects read this file again without the command line's variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARBENTA_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ARBENTA_MINGW})
if(ARBENTA_WIN_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${ARBENTA_WIN_PREFIX}")
  # pkg-config looks only at the prefix's .pc files, never at the host's.
  set(ENV{PKG_CONFIG_LIBDIR} "${ARBENTA_WIN_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
