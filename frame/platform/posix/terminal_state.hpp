// The keyboard's terminal as the POSIX implementation keeps it: shared by
// the terminal modes (keyboard_terminal.cpp) and the signal handlers
// (ways_out.cpp), which restore the user's settings on the way out.
#pragma once

#include <termios.h>
#include <csignal>

namespace frame::platform::posix {

// The terminal state lives here rather than in the keyboard object because
// the signal handlers need it. One program has one standard input.
//
// `mode` and the flags change only with the handled signals blocked
// (mode_change in keyboard_terminal.cpp) or in a handler, and the handlers
// block them all too, so a handler always sees one whole mode and flags
// that agree with it. The user's settings change in the SIGCONT handler
// after a stop too, which the program has seen (read_typed_byte) before it
// reads them again.
struct terminal_state {
    int fd = -1;
    termios saved{};                      // the user's settings
    termios mode{};                       // the mode the program wants
    volatile sig_atomic_t has_mode = 0;   // the program wants `mode`
    volatile sig_atomic_t raw = 0;        // `mode` is the raw one, else the quiet one
    volatile sig_atomic_t applied = 0;    // a mode of the program's is in force
    volatile sig_atomic_t stopped = 0;    // stopped by a handler, not yet continued
                                          // in the foreground
    volatile sig_atomic_t continued = 0;  // continued in the foreground after a stop
                                          // since read_typed_byte looked
    volatile sig_atomic_t continues = 0;  // continues so far (platform::continues)
    sigset_t handled{};                   // every handled signal
};

extern terminal_state keyboard_terminal;

// The user's settings back, if a mode of the program's is in force.
// Async-signal-safe.
void put_back_settings();

// The program's mode on the terminal, if it wants one and is in the
// foreground. Async-signal-safe.
void take_up_mode();

// The program is in the terminal's foreground process group, or the
// terminal is not its controlling terminal, where no job control applies.
// Async-signal-safe.
bool in_foreground();

// The terminal's settings as they are now become the user's, and the mode
// is derived from them again: after a stop the user may have changed them
// at the shell (stty). Async-signal-safe.
void take_settings_as_found();

}  // namespace frame::platform::posix
