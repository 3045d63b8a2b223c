# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (GCC, POSIX threads).
#
# TESSHOLM_WINDOWS_DEPS (cache or environment variable) lists the folders the
# Windows libraries were installed into (scripts/windows/build.sh makes them);
# libraries and headers are searched there only, never in the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSHOLM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSHOLM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSHOLM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSHOLM_MINGW_PREFIX}-windres)
set(CMAKE_AR ${TESSHOLM_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TESSHOLM_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT TESSHOLM_WINDOWS_DEPS AND DEFINED ENV{TESSHOLM_WINDOWS_DEPS})
  set(TESSHOLM_WINDOWS_DEPS "$ENV{TESSHOLM_WINDOWS_DEPS}")
endif()
# try_compile projects get the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSHOLM_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSHOLM_MINGW_PREFIX} ${TESSHOLM_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread go into the executable: it runs
# without MinGW's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Test programs run under Wine on this machine (Debian puts wine64 outside PATH).
find_program(TESSHOLM_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TESSHOLM_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSHOLM_WINE64})
endif()
