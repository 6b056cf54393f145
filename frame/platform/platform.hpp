// What differs between systems, in one small interface below the consoles
// and the frame. frame/platform/<system>/ implements it, each part below in
// the file its heading names, alike in every system; shared/ holds what two
// systems share (docs/contributing.md, "Adding a system"; what each does
// behind it: docs/platforms.md). A descriptor is the C
// library's number for an open file (0, 1 and 2 the standard ones); no
// system's types appear here. The keyboard's
// terminal (standard input) is one per program: its saved settings live
// behind the interface, where the program's way out can reach them.
#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>

#include "frame/text/escapes.hpp"
#include "frame/text/glyphs.hpp"
#include "frame/text/text_buffer.hpp"

namespace frame::platform {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// The program's name and arguments (arguments.cpp)

// Makes argc and argv main's arguments in UTF-8, as the frame reads them and
// repeats them in messages. Where main gets them as they were given (POSIX)
// they are left as they are; where it gets them converted to a narrower set
// that loses characters (the ANSI code page on Windows), they are taken
// again from the system's own command line. New strings live until the end.
void take_arguments(int& argc, char**& argv);

// The name the program was started under, as the user types it, from
// argv[0] (a part of it, which lives as long as argv[0]).
std::string_view program_name_in(std::string_view argv0);

// Descriptors (descriptors.cpp)

// The descriptor is a terminal (a console).
bool is_terminal(int fd);
// Both descriptors are terminals, and the same one.
bool same_terminal(int a, int b);

// Writes all of data, retrying after interruptions and short writes, and
// waiting for room when the descriptor was left non-blocking by whoever
// opened it. Returns 0, or the C library's error number (errno's, for its
// strerror) when the descriptor refuses; what was not written is then lost.
[[nodiscard]] int write_all(int fd, char const* data, std::size_t size);

// As write_all, for text that must not be lost when a signal ends the
// program in the middle of the write: the handler then only sets `*ending`
// (pending_text.hpp) and the interrupted write returns. From then on the
// descriptor gets no more waiting than the way out allows: the rest goes
// out as write_patiently writes it (way_out_patience_ms), and 0 is
// returned.
[[nodiscard]] int write_all(int fd, char const* data, std::size_t size,
                            std::sig_atomic_t const volatile* ending);

// How long the code on the way out waits each time for a descriptor that
// takes nothing: a terminal whose output is stopped (Ctrl-S) must not keep
// the program from ending. And how long it goes on writing in all, for one
// that takes a little now and then.
inline constexpr int way_out_patience_ms = 100;
inline constexpr int way_out_limit_ms = 1000;

// For the code that runs on the way out (async-signal-safe): writes as much
// of data as the descriptor takes, giving up once it has taken nothing for
// about `patience_ms` (on POSIX systems from one way_out_patience_ms tick
// to the next) and returning after way_out_limit_ms in all, whatever the
// descriptor does; returns how many bytes went out. Nothing of the
// descriptor's own changes.
std::size_t write_patiently(int fd, char const* data, std::size_t size, int patience_ms) noexcept;

// For an ending signal's handler that leaves the write in flight to the
// console (pending_text.hpp), async-signal-safe: from now on a write that
// waits for room is interrupted every way_out_patience_ms, so that the write
// in flight, or one the signal came just before, does not wait for ever on
// a terminal that takes nothing. Nothing of the descriptor's own changes:
// its flags belong to the open file, which the shell may share, and a
// program killed or stopped on its way out could not put them back.
// stop_interrupting_writes ends it, once the write is done.
void interrupt_writes() noexcept;
void stop_interrupting_writes() noexcept;

// Reads what is there, up to size bytes, and waits rather than gives up: it
// retries after an interruption and, when the descriptor was left
// non-blocking, waits for input instead of taking "not yet" for the end.
// Returns the count read, 0 at the end of input, negative on an error.
long read_some(int fd, void* into, std::size_t size);

// Waits until a read of the descriptor would not wait (it has input, or its
// input has ended), at most `timeout_ms` milliseconds (0: only looks); true
// when it would not. On a terminal too.
bool wait_readable(int fd, int timeout_ms);

// A clock for the waits' deadlines: milliseconds from some fixed point,
// never set back.
long long milliseconds_now();

// The terminal on standard output (output_terminal.cpp, locale_glyphs.cpp)

// How the terminal on standard output takes the terminal console's text.
struct terminal_output {
    // The bytes that clear the screen (in its current colours, blinking off)
    // and home the cursor; empty when the terminal takes no escape sequences.
    std::string_view clear;
    // The terminal's output processing ends a line itself: an LF written is
    // shown as CR LF.
    bool adds_cr;
};

// Makes the terminal on `fd` ready for the terminal console and tells how it
// takes its text. Whatever it changes is put back on every way out.
terminal_output prepare_terminal_output(int fd);

// Whether the terminal on `fd` ends a line itself (terminal_output::adds_cr)
// with its settings as they are now, after a continue (continues(), below);
// `otherwise` when they cannot be read.
bool terminal_adds_cr(int fd, bool otherwise);

// The locale's glyphs (glyphs.hpp): takes the character classification
// (LC_CTYPE, and nothing else) from the environment, then converts every
// glyph once: UTF-8 as utf8_glyphs(); in any other set the set's own
// character where it has the glyph as one character one column wide, "?"
// where it does not. Outside UTF-8 no byte from 0x80 to 0x9F (the C1
// controls) is ever part of a glyph.
glyph_table locale_glyphs();

// The locale's character set (LC_CTYPE from the environment, taken as
// locale_glyphs takes it) is UTF-8.
bool utf8_locale();

// The keyboard's terminal (standard input) and its modes
// (keyboard_terminal.cpp)

enum class key_mode {
    // No echo and no line editing, so keys typed while the figure is drawn
    // are neither shown in it nor held back as an unfinished line; the
    // interrupt keys still interrupt.
    quiet,
    // For the key wait: one key, delivered at once, not echoed; Ctrl-C,
    // Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O are keys; Enter is
    // 13; bytes keep all 8 bits.
    raw,
};

// Saves the user's settings of the terminal on `fd`; false when it is no
// terminal (the modes are then never set).
bool save_terminal(int fd);

// Sets the mode (from the saved settings). In the background of job control
// the mode waits until the program is brought to the foreground.
void set_key_mode(key_mode mode);

// Gives the terminal back the user's settings, if a mode of the program's
// is in force (idempotent).
void restore_terminal();

// Waits for one key press on the terminal, in raw mode, and returns its
// code, 0 to 255 (0 for a function or cursor key, consumed whole), or -1
// at the end of input.
int read_terminal_key(int fd);

// Discards what was typed and not yet read.
void drop_typed_ahead();

// The frame reads the answer on the keyboard's terminal with the terminal's
// echo off and echoes and edits it itself (typed_line.hpp): true on POSIX.
// A Windows console echoes the answer as the program reads it, with its own
// line editing, and keeps that.
bool frame_edits_typed_line();

// The row count the answer gave, as the program reads it: the web page
// makes its address a link that draws the figure with it; nothing
// elsewhere.
void row_count_read(int rows);

// The keys that edit a line on the keyboard's terminal, from the user's
// settings; 0 for one that is not set.
struct line_keys {
    unsigned char erase;       // the last character (Backspace)
    unsigned char kill;        // the whole line (Ctrl-U)
    unsigned char word_erase;  // the last word (Ctrl-W)
    unsigned char end;         // the end of input (Ctrl-D)
};
line_keys typed_line_keys();

// For the frame's own line editing, in quiet mode: waits for one byte typed
// on the terminal and returns it, 0 to 255; -1 at the end of input or on an
// error; typed_continued, without reading, when the program was continued
// after a stop since the last call (the terminal dropped its echo and the
// shell wrote on the screen meanwhile).
inline constexpr int typed_continued = -2;
int read_typed_byte(int fd);

// How many times the program has been continued after a stop, in the
// foreground or not: the terminal's settings may have changed meanwhile
// (stty at the shell). Async-signal-safe; always 0 where nothing stops the
// program.
int continues();

// The ways out (ways_out.cpp)

// Every way out of the program restores the user's settings and hands over
// the line the terminal console holds (pending_text.hpp): the normal end
// (restore_terminal), and whatever else ends, stops or continues the
// program. Installed once, the second call does nothing: the keyboard's
// modes install it before they first set one, and a terminal console on
// standard output needs it from the start, to hand over the line it holds
// also when standard input is no terminal.
void install_ways_out();  // the system's part: called once, by guard_ways_out
inline void guard_ways_out()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        install_ways_out();
    }
}

// Other programs, for figures --draw (programs.cpp)

// Why the system runs no other program at all (one line, as a message
// says it); empty where it runs them.
std::string_view no_other_programs();

// The directory that holds the running program's own file, as the system
// records it (symbolic links resolved, neither PATH nor argv[0] consulted),
// with a slash at its end; empty when the system does not say.
detail::text_buffer program_directory();

// Gets, piece by piece, what a program writes to its standard output.
using output_taker = void (*)(void* context, char const* data, std::size_t size);

// Runs the program file `path` with the arguments `argv` (argv[0] first,
// ending with a null pointer), standard input from the null device, standard
// error this program's own, and standard output into a pipe whose bytes go
// to `take` as they come. Returns once the program has ended: empty when it
// ended with status 0, else what went wrong ("cannot run: <reason>",
// "exited with status <n>", "terminated by signal <n>"). `take` may end this
// program (a failed write stops it: frame/consoles/write_error.hpp); its stop calls
// end_running_program first.
detail::text_buffer run_collecting(char const* path, char* const* argv, output_taker take,
                                   void* context);

// How long end_running_program lets the program end before it stops it, and
// between its stronger steps, in milliseconds.
inline constexpr int stop_grace_ms = 2000;

// For a stop that ends this program while run_collecting runs one: closes
// that program's pipe (a program still writing ends) and waits for it to
// end, so that it is not left behind; one that has not ended within
// stop_grace_ms (it ignores SIGPIPE, or it is not writing) is stopped: on
// POSIX SIGTERM, then SIGKILL after the same grace again; on Windows it is
// terminated. Returns what was done to it ("stopped with SIGTERM", say),
// empty when it ended by itself or none was running.
detail::text_buffer end_running_program();

}  // namespace frame::platform
