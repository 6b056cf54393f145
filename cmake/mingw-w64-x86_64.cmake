# Cross-building the programs for 64-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the compiler whose C++ threads are POSIX
# threads over winpthreads), and running what is built under wine.
#
#   cmake --preset windows          (CMakePresets.json names this file)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FIGURES_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${FIGURES_MINGW_TRIPLE}-g++-posix ${FIGURES_MINGW_TRIPLE}-g++
                                      REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${FIGURES_MINGW_TRIPLE}-windres)

# Headers and libraries from the target's tree only; programs (the build
# tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FIGURES_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What is built runs under wine: CTest starts the programs through it, and
# the tests that run them from the host take it from here too.
find_program(FIGURES_WINE NAMES wine wine64)
if(FIGURES_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FIGURES_WINE})
endif()
