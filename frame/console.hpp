// The console: where the frame and every figure write.
//
// A figure's loops are written once against either console (a generic lambda
// taking `auto& out`); the frame instantiates them for the console that fits
// standard output:
//
//  * terminal_console when it is a terminal: the 80-column text screen;
//  * stream_console when it is a file or a pipe: plain bytes, fully
//    buffered, whole 512-byte blocks.
//
// Both accept the same compile-time checked formats (format.hpp).
#pragma once

#include "frame/consoles/stream_console.hpp"
#include "frame/consoles/terminal_console.hpp"
