# Builds for a web page: zig's C++ compiler (clang, with libc++ and the WASI
# C library built from the sources zig carries) targeting wasm32-wasi. Each
# program is a WebAssembly module, <program>.wasm, that web/runtime.js runs;
# the page gives it its terminal (frame/web/). Nothing here runs what is
# built.
#
#   ZIG=/path/to/zig cmake --preset web
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# What CMake needs to know of the system (wasi/Platform/WASI.cmake).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/wasi)

include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)

# The compiler is zig with its mandatory arguments.
set(CMAKE_CXX_COMPILER ${FIGURES_ZIG} c++ -target wasm32-wasi)
