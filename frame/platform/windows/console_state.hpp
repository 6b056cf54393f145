// The console as the Windows implementation keeps it (console_state.cpp): the
// standard handles, the modes the program found and the ones it sets, shared
// by the keyboard's console (keyboard_terminal.cpp), the one on standard
// output (output_terminal.cpp) and the console control handler
// (ways_out.cpp), which puts the found modes back on the way out.
#pragma once

#include <windows.h>

namespace frame::platform::windows {

// The handle behind one of the standard descriptors 0, 1 and 2; none (null)
// for any other number, or when the program was started without it.
HANDLE handle_of(int fd);

// The handle is a console's (its input buffer or a screen buffer).
bool is_console(HANDLE handle);

// A console mode the program changes: the one found, and whether the
// program's own is in force.
struct saved_mode {
    HANDLE handle = nullptr;
    DWORD found = 0;
    bool saved = false;
    bool applied = false;
};

// Standard input's console, for the read and the key wait; standard
// output's, for the drawing (virtual-terminal processing).
struct console_state {
    saved_mode input;
    saved_mode output;
    // Set by the console control handler once the program is on its way out:
    // no mode is set after that.
    bool ending = false;
};

// Every change of a mode, and the way out, hold this lock: the console
// control handler runs on a thread of its own.
class mode_lock {
public:
    mode_lock();
    mode_lock(mode_lock const&) = delete;
    mode_lock& operator=(mode_lock const&) = delete;
    ~mode_lock();
};

// Read and written with the lock held.
extern console_state state;

// With the lock held: takes note of the handle's mode as found (false when
// it is no console's); sets a mode (unless the program is on its way out);
// puts the found one back, where the program's own is in force; and both
// modes' found ones back.
bool save(saved_mode& mode, HANDLE handle);
void apply(saved_mode& mode, DWORD wanted);
void put_back(saved_mode& mode);
void put_back_modes();

}  // namespace frame::platform::windows
