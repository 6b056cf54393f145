# Builds for a web page: clang for wasm32-wasi with the system's WASI C
# library, libc++ and compiler support library for that target (on Debian:
# clang, lld, wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32,
# libclang-rt-14-dev-wasm32). Each program is a WebAssembly module,
# <program>.wasm, that web/runtime.js runs; the page gives it its terminal
# (frame/platform/web/). Nothing here runs what is built.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# What CMake needs to know of the system (wasi/Platform/WASI.cmake).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/wasi)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
