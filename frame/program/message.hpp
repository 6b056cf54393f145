// What the programs write about themselves on standard error, in one form:
// "<program>: <message>". The name (the one the program was started under,
// else the one it was built under) and every operand a message repeats are
// escaped so that nothing in them can drive the terminal and the line stays
// one line, by the rules of docs/figures.6 (EXIT STATUS), whatever the
// locale; an operand is also quoted. docs/design.md ("The command line") has
// the reasons.
#pragma once

#include <cstddef>
#include <string_view>

#include "frame/text/text_buffer.hpp"

namespace frame::detail {

// Names the program for its messages, once, before any message: `built` is
// the name it was built under; `invoked` the one it was started under, as
// platform::program_name_in gives it (empty when there is none). Both must
// outlive the program's messages (argv's strings and literals do).
void name_program(std::string_view built, std::string_view invoked);

// The program's name as messages and the usage line show it.
text_buffer shown_name();

// An operand as a message quotes it: 'text', escaped as above.
text_buffer quoted(std::string_view text);

// The size of the character that starts `text`: its whole UTF-8 sequence,
// or one byte where no valid sequence starts (0 for an empty text).
std::size_t first_character_size(std::string_view text);

// What holds standard output's text, flushed before every message so that
// the message follows what was written before it also where both go to
// the same file (2>&1). Set by whoever holds that text, cleared (nullptr)
// when it goes away or when standard output can take no more (a failed
// write: a message must then not retry it).
using output_flush = void (*)(void* context);
void flush_output_before_messages(output_flush flush, void* context);

// Writes "<program>: <message>" and `line_end` to standard error in one
// write; with `on_new_line`, a `line_end` first, so that the message starts
// on a line of its own. A failed write is not reported: there is nowhere
// left to report it, and the exit status still tells.
void complain(std::string_view message, std::string_view line_end = "\n", bool on_new_line = false);

// Writes text to standard output; 0, or 1 after saying why it failed.
int write_out(std::string_view text);

// The message of a failed write: "write error: " and the reason, for
// complain.
text_buffer write_error_message(int error_number);

// A usage error: "<program>: <what>" and "Try '<program> --help' for more
// information." on standard error. Returns 2, the status it ends with.
int usage_error(std::string_view what);

}  // namespace frame::detail
