// The page's terminal as the keyboard's (xterm.js in its default settings):
// it gives the program every key as typed, with no echo and no line editing
// of its own: the frame echoes and edits the answer itself.
#include "frame/platform/platform.hpp"
#include "frame/platform/shared/key_decoder.hpp"
#include "frame/platform/web/page.hpp"

namespace frame::platform {

bool save_terminal(int fd) { return fd == standard_input; }

// The page's terminal has no modes: every key reaches the program as typed,
// but for the interrupt key outside the key wait (page.hpp).
void set_key_mode(key_mode mode) { web::page_key_mode(mode == key_mode::raw); }

void restore_terminal() { web::page_key_mode(false); }

int read_terminal_key(int fd) { return read_key(fd); }

void drop_typed_ahead()
{
    char rest[64];
    while (wait_readable(standard_input, 0) && read_some(standard_input, rest, sizeof rest) > 0) {
    }
}

bool frame_edits_typed_line() { return true; }

void row_count_read(int rows) { web::page_row_count(rows); }

// Backspace as xterm.js sends it (DEL; the frame takes BS too), Ctrl-U,
// Ctrl-W, Ctrl-D.
line_keys typed_line_keys() { return {0x7F, 0x15, 0x17, 0x04}; }

// Enter sends CR, which ends the line as LF (as a terminal's ICRNL makes
// it). No job control on the page: the read is never continued after a stop.
int read_typed_byte(int fd)
{
    unsigned char byte = 0;
    if (read_some(fd, &byte, 1) != 1) {
        return -1;
    }
    return byte == '\r' ? '\n' : byte;
}

int continues() { return 0; }

}  // namespace frame::platform
