# Builds for Linux with musl as its C library: zig's C++ compiler (clang,
# with libc++ and musl built from the sources zig carries) targeting
# x86_64-linux-musl. Debian offers no C++ toolchain for musl.
#
#   ZIG=/path/to/zig cmake --preset musl
#
# The zig program: FIGURES_ZIG, else the environment's ZIG, else zig on the
# PATH.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT FIGURES_ZIG)
  if(DEFINED ENV{ZIG})
    set(FIGURES_ZIG $ENV{ZIG})
  else()
    find_program(FIGURES_ZIG zig)
  endif()
endif()
if(NOT FIGURES_ZIG)
  message(FATAL_ERROR "zig not found: set ZIG or FIGURES_ZIG to the zig program")
endif()
set(FIGURES_ZIG ${FIGURES_ZIG} CACHE FILEPATH "The zig program")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FIGURES_ZIG)

# The compiler is zig with its mandatory arguments.
set(CMAKE_CXX_COMPILER ${FIGURES_ZIG} c++ -target x86_64-linux-musl)

# zig builds the C library (and libc++, for a link that needs it) into its
# cache at the first link, once for each optimisation level: the configure
# checks link as the Release build does, so that they need no build of their
# own.
set(CMAKE_TRY_COMPILE_CONFIGURATION Release)

# Two links building those at once can wait for each other's cache locks for
# ever (seen with zig 0.11): the links run one at a time.
set_property(GLOBAL PROPERTY JOB_POOLS zig_link=1)
set(CMAKE_JOB_POOL_LINK zig_link)
