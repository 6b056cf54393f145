// The console on standard output: its mode for the drawing gets
// virtual-terminal processing (the clear's escape sequences) and the
// deferred wrap that terminals have: a character in the last column leaves
// the cursor there until the next one, and a line feed is a line feed (the
// console writes CR LF itself).
#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "frame/platform/platform.hpp"
#include "frame/platform/windows/console_state.hpp"

namespace frame::platform {

namespace {

using windows::mode_lock;
using windows::state;

// Output: processed (CR, LF and BS act), virtual-terminal sequences, the
// wrap at the line's end, deferred.
constexpr DWORD drawing_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                               ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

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

// The console's line ends never change (nothing stops the program to change
// them): as found.
bool terminal_adds_cr(int /*fd*/, bool otherwise) { return otherwise; }

}  // namespace frame::platform
