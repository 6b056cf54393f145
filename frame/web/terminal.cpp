// The page's terminal (xterm.js in its default settings): it takes escape
// sequences and UTF-8, and gives the program every key as typed, with no
// echo and no line editing of its own: the frame echoes and edits the
// answer itself. An LF written goes out as CR LF (descriptors.cpp).
#include "frame/key_decoder.hpp"
#include "frame/platform.hpp"
#include "frame/web/page.hpp"

namespace frame::platform {

terminal_output prepare_terminal_output(int /*fd*/) { return {escape_clear, true}; }

glyph_table locale_glyphs() { return utf8_glyphs(); }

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

// No signals on the page: the interrupt key and the page's Stop end the
// program from outside it (web/runtime.js), with nothing to put back.
void install_ways_out() {}

}  // namespace frame::platform
