# Builds for Linux with musl as its C library: zig's C++ compiler (clang,
# with libc++ and musl built from the sources zig carries) targeting
# x86_64-linux-musl. Debian offers no C++ toolchain for musl.
#
#   ZIG=/path/to/zig cmake --preset musl
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)

# The compiler is zig with its mandatory arguments.
set(CMAKE_CXX_COMPILER ${FIGURES_ZIG} c++ -target x86_64-linux-musl)
