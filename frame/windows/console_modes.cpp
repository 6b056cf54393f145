// The console's modes: standard input's for the read and the key wait, and
// standard output's for the drawing.
//
// The user's input mode (line editing, echo, Ctrl-C processed) is left as
// it is for the read. While the figure is drawn the line editing and the
// echo are off, so that keys typed then are kept for the key wait unseen;
// Ctrl-C still interrupts. For the key wait processed input is off too:
// Ctrl-C is a key. The output mode gets virtual-terminal processing (the
// clear's escape sequences) and the deferred wrap that terminals have: a
// character in the last column leaves the cursor there until the next one,
// and a line feed is a line feed (the console writes CR LF itself).
#include <windows.h>
#include <cstdlib>

#include "frame/platform.hpp"
#include "frame/windows/console_state.hpp"

namespace frame::platform {

namespace windows {

console_state state;

namespace {

CRITICAL_SECTION* lock()
{
    // Made before main runs, by the first use on the main thread, and never
    // taken down: the console control handler may need it until the end.
    static CRITICAL_SECTION* const section = [] {
        static CRITICAL_SECTION made;
        ::InitializeCriticalSection(&made);
        return &made;
    }();
    return section;
}

void put_back(saved_mode& mode)
{
    if (mode.applied) {
        ::SetConsoleMode(mode.handle, mode.found);
        mode.applied = false;
    }
}

void apply(saved_mode& mode, DWORD wanted)
{
    if (!state.ending && mode.saved && ::SetConsoleMode(mode.handle, wanted) != 0) {
        mode.applied = true;
    }
}

bool save(saved_mode& mode, HANDLE handle)
{
    mode.handle = handle;
    mode.saved = handle != nullptr && ::GetConsoleMode(handle, &mode.found) != 0;
    return mode.saved;
}

}  // namespace

mode_lock::mode_lock() { ::EnterCriticalSection(lock()); }

mode_lock::~mode_lock() { ::LeaveCriticalSection(lock()); }

void put_back_modes()
{
    put_back(state.input);
    put_back(state.output);
}

}  // namespace windows

namespace {

using windows::mode_lock;
using windows::state;

// Line editing and echo off (echo needs line editing); the rest as found.
DWORD quiet_mode(DWORD found) { return found & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT}; }

// Quiet, and Ctrl-C a key (processed input off); keys as key events, not
// as virtual-terminal sequences.
DWORD raw_mode(DWORD found)
{
    return quiet_mode(found) & ~DWORD{ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT};
}

// Output: processed (CR, LF and BS act), virtual-terminal sequences, the
// wrap at the line's end, deferred.
constexpr DWORD drawing_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                               ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

}  // namespace

bool save_terminal(int fd)
{
    mode_lock const holding;
    return windows::save(state.input, windows::handle_of(fd));
}

void set_key_mode(key_mode mode)
{
    guard_ways_out();
    mode_lock const holding;
    DWORD const found = state.input.found;
    windows::apply(state.input, mode == key_mode::raw ? raw_mode(found) : quiet_mode(found));
}

void restore_terminal()
{
    mode_lock const holding;
    windows::put_back(state.input);
}

void drop_typed_ahead()
{
    if (state.input.saved) {
        ::FlushConsoleInputBuffer(state.input.handle);
    }
}

// The console's own line input echoes the answer when the program reads it
// and edits it as the user expects there: the frame keeps it.
bool frame_edits_typed_line() { return false; }

void row_count_read(int /*rows*/) {}

// The keys of the console's line input, were the frame to edit the line:
// Backspace, Esc (the whole line) and Ctrl-Z (the end of input).
line_keys typed_line_keys() { return {'\b', 0x1B, 0, 0x1A}; }

int read_typed_byte(int fd)
{
    unsigned char byte = 0;
    return read_some(fd, &byte, 1) == 1 ? byte : -1;
}

}  // namespace frame::platform

namespace frame::platform {

namespace {

void put_back_output_mode()
{
    mode_lock const holding;
    windows::put_back(state.output);
}

}  // namespace

terminal_output prepare_terminal_output(int fd)
{
    guard_ways_out();
    bool escapes = false;
    {
        mode_lock const holding;
        if (windows::save(state.output, windows::handle_of(fd))) {
            windows::apply(state.output, state.output.found | drawing_mode);
            escapes = state.output.applied;
        }
    }
    if (escapes) {
        static bool const registered = std::atexit(put_back_output_mode) == 0;
        static_cast<void>(registered);
    }
    // Without virtual-terminal processing (a console older than Windows 10)
    // nothing is cleared, as on a terminal that takes no escape sequences.
    return {escapes ? std::string_view("\x1b[2J\x1b[H") : std::string_view(), false};
}

}  // namespace frame::platform
