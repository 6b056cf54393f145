// What the page gives the program (web/page_imports.js, module "figures"): its
// terminal's output, the keys typed on it, and a clock. The three that wait
// (read, wait_input, and write while the terminal is behind) suspend the
// whole program until the page is ready for it: the build makes the module
// suspendable there (wasm-opt --asyncify).
#pragma once

#include <cstddef>

namespace frame::platform::web {

extern "C" {

// Writes the bytes to the terminal (fd 1 or 2: both are the page's).
[[clang::import_module("figures"), clang::import_name("write")]] void page_write(int fd,
                                                                                 char const* data,
                                                                                 std::size_t size);

// Waits for typed bytes, then takes up to size of them; returns the count,
// 0 when the page will give no more.
[[clang::import_module("figures"), clang::import_name("read")]] long page_read(char* into,
                                                                               std::size_t size);

// Waits until bytes are typed, at most timeout_ms (negative: as long as it
// takes, 0: only looks); 1 when there are, 0 when the time ran out.
[[clang::import_module("figures"), clang::import_name("wait_input")]] int page_wait_input(
    int timeout_ms);

// The key wait's mode (raw true) or not: outside it the interrupt key
// (Ctrl-C) ends the program, as a terminal's interrupt does; in it, it is a
// key.
[[clang::import_module("figures"), clang::import_name("key_mode")]] void page_key_mode(bool raw);

// The row count the answer gave (the page links to the figure with it).
[[clang::import_module("figures"), clang::import_name("row_count")]] void page_row_count(int rows);

// Milliseconds from some fixed point, never set back.
[[clang::import_module("figures"), clang::import_name("now")]] double page_now();
}

// The bytes written to the page so far (step.hpp tells from it that a
// console's held text was written).
std::size_t written();

}  // namespace frame::platform::web
