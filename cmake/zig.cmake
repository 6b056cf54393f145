# The zig program, for the toolchain files that build with zig's C++
# compiler: FIGURES_ZIG, else the environment's ZIG, else zig on the PATH.
# Also: the configure checks link as the Release build does, and links run one
# at a time.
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

# zig builds the C library (and libc++, for a link that needs it) into its
# cache at the first link, once for each optimisation level: the configure
# checks link as the Release build does, so that they need no build of their
# own.
set(CMAKE_TRY_COMPILE_CONFIGURATION Release)

# Two links building those at once can wait for each other's cache locks for
# ever (seen with zig 0.11): the links run one at a time.
set_property(GLOBAL PROPERTY JOB_POOLS zig_link=1)
set(CMAKE_JOB_POOL_LINK zig_link)
