// What the programs write about themselves on standard error, in one form:
//
//   <program>: <message>
//
// The program's name and every operand a message repeats come from the
// command line, so anyone who starts the program chooses their bytes (a link
// named with an escape sequence, say). They are shown so that nothing in
// them can drive the terminal, and the line stays one line:
//
//  - printable ASCII and valid UTF-8 characters from U+00A0 on stand as they
//    are, but the invisible format characters below;
//  - a line feed is \n and a tab \t;
//  - every other control character, C0 (U+0000 to U+001F, Esc among them),
//    DEL (U+007F) and C1 (U+0080 to U+009F), is written as the octal escapes
//    of its bytes, \ooo each: Esc is \033, and U+009B (CSI), whose UTF-8 is
//    C2 9B, is \302\233;
//  - so are the characters that change how the line reads without showing
//    themselves: the bidirectional controls (U+202A to U+202E, U+2066 to
//    U+2069) and the other invisible format characters (U+00AD, U+200B to
//    U+200F, U+2060 to U+2064, U+FEFF): U+202E is \342\200\256;
//  - a byte that starts no valid UTF-8 sequence (a lone continuation byte, a
//    sequence cut short, an overlong form, a surrogate, a code past U+10FFFF,
//    a C1 control as a raw byte) is \ooo on its own, and the text goes on
//    from the next byte: a valid character is never cut in half;
//  - a backslash is \\, so that every backslash the message shows starts an
//    escape.
//
// The rules do not depend on the locale: the locale matters only to what a
// terminal on standard output shows of a figure.
//
// An operand is quoted: between single quotes, its own quotes as \'. The
// name is not: an ordinary name reads as it always has ("number_rhombus:
// ..."), and a hostile one shows its escapes. The name is the one the
// program was started under (the last part of argv[0]); when that is empty
// or missing (argv[0] "", or no argv[0] at all), it is the name the program
// was built under.
#pragma once

#include <cstddef>
#include <string_view>

#include "frame/text_buffer.hpp"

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
