// What happens when a write of the figure's output fails, for both consoles.
#pragma once

namespace frame {

// A write that the drawing needs has failed (platform::write_all returned
// the error number): the drawing stops there, and the program with it. The
// consoles call write_failed, which calls the stop the frame has set; the
// frame's stop gives the terminal its own settings back, says
// "<program>: write error: <reason>" on standard error and ends the program
// with status 1 (program/run.cpp). No exception is thrown: the programs carry no
// C++ runtime to throw one with (docs/packaging.md).
using write_error_stop = void (*)(int error_number);

// Sets the stop; it must not return. A console used without the frame (in
// its own tests) has one set for it.
void set_write_error_stop(write_error_stop stop);

// Calls the stop with the error number; without one, aborts.
[[noreturn]] void write_failed(int error_number);

}  // namespace frame
