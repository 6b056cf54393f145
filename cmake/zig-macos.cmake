# Builds for macOS 11.0 and later: zig's C++ compiler (clang, with its own
# libc++ and the macOS headers zig carries), on a machine without Apple's
# SDK. FIGURES_MACOS_ARCH is x86_64 or aarch64 (the presets macos-x86_64 and
# macos-arm64). Nothing here runs what is built.
#
#   ZIG=/path/to/zig cmake --preset macos-arm64
set(CMAKE_SYSTEM_NAME Darwin)
if(NOT FIGURES_MACOS_ARCH)
  set(FIGURES_MACOS_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${FIGURES_MACOS_ARCH})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FIGURES_MACOS_ARCH)

include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)

# The version as major.minor: zig reads "11" otherwise. Before 11.0, zig's
# libc++ headers fail to compile.
set(CMAKE_CXX_COMPILER ${FIGURES_ZIG} c++ -target ${FIGURES_MACOS_ARCH}-macos.11.0)
# The pointer size, which CMake's detection cannot learn here: it asks the
# linker to be verbose, which zig's Mach-O linker refuses.
set(CMAKE_SIZEOF_VOID_P 8)
# zig's unoptimised builds check calls through function pointers against
# run-time type information that the programs are built without.
set(CMAKE_CXX_FLAGS_DEBUG_INIT "-g -fno-sanitize=function")

# iconv is a library of its own on macOS, which this machine does not have:
# the programs link against a text stub of it (macos/libiconv.tbd), and its
# header is the one zig carries for macOS, not the host's.
execute_process(COMMAND ${FIGURES_ZIG} env OUTPUT_VARIABLE zig_env COMMAND_ERROR_IS_FATAL ANY)
string(JSON zig_lib_dir GET "${zig_env}" lib_dir)
set(Iconv_IS_BUILT_IN FALSE CACHE BOOL "iconv is in the C library")
set(Iconv_INCLUDE_DIR ${zig_lib_dir}/libc/include/any-macos-any CACHE PATH "iconv.h's directory")
set(Iconv_LIBRARY ${CMAKE_CURRENT_LIST_DIR}/macos/libiconv.tbd CACHE FILEPATH "The iconv library")
