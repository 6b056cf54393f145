#include <cstdlib>
#include <cstring>
#include <optional>

#include "frame/command_line.hpp"
#include "frame/figure_output.hpp"
#include "frame/input.hpp"
#include "frame/keyboard.hpp"
#include "frame/message.hpp"
#include "frame/platform.hpp"
#include "frame/program.hpp"
#include "frame/text_buffer.hpp"
#include "frame/typed_line.hpp"

namespace frame::detail {

namespace {

using platform::same_terminal;
using platform::standard_error;
using platform::standard_input;
using platform::standard_output;

// One line on standard error: "program: message" (message.hpp). `shown_on`
// is the console of the terminal standard error shares, if any: when its
// cursor is not at the start of a line (an unfinished figure row, or the
// prompt and an answer ended without Enter), the message starts on a line of
// its own, and its lines end the way that terminal's lines do.
void complain_on(terminal_console const* shown_on, std::string_view message)
{
    if (shown_on != nullptr) {
        complain(message, shown_on->line_end(), shown_on->column() != 0);
    } else {
        complain(message);
    }
}

// The terminal whose console shows the message of a failed write, if any
// (complain_on's `shown_on`).
terminal_console const* write_error_shown_on = nullptr;

// The frame's stop after a failed write of the figure's output (output.hpp):
// the drawing ends there, the terminal gets its own settings back, the
// message is said and the program ends with status 1.
[[noreturn]] void stop_after_write_error(int error_number)
{
    flush_output_before_messages(nullptr, nullptr);
    platform::restore_terminal();
    complain_on(write_error_shown_on, text_buffer("write error: ") + std::strerror(error_number));
    std::exit(1);
}

// From here on a failed write stops the program; its message shows on the
// terminal of `shown_on`, if any.
void stop_on_write_errors(terminal_console const* shown_on)
{
    write_error_shown_on = shown_on;
    set_write_error_stop(stop_after_write_error);
}

// With the figure in a file or a pipe, the key wait shows nothing on the
// user's terminal and would look like a hang: one line on standard error
// says what it waits for, on a line of its own (`on_new_line` when the
// cursor is not at the start of one). Not written to standard output, and
// a failed write is ignored: it is only a notice.
void key_wait_notice(terminal_setup const& shown_on, bool on_new_line)
{
    std::string_view const line_end = shown_on.adds_cr ? "\n" : "\r\n";
    text_buffer notice = on_new_line ? text_buffer(line_end) : text_buffer();
    notice += shown_name() + ": press a key to end";
    [[maybe_unused]] int const ignored =
        platform::write_all(standard_error, notice.data(), notice.size());
}

// After the key: the notice is erased (back to the line's start, the line
// cleared) where the terminal takes escape sequences, and ended elsewhere.
void key_wait_notice_done(terminal_setup const& shown_on)
{
    std::string_view const done = !shown_on.clear.empty() ? "\r\x1b[K"
                                  : shown_on.adds_cr      ? "\n"
                                                          : "\r\n";
    [[maybe_unused]] int const ignored =
        platform::write_all(standard_error, done.data(), done.size());
}

// A row count given on the command line: the figure alone, drawn at once,
// with no clear, prompt, read or key wait; standard input is not touched. On
// a terminal it is the same 80-column screen, from the cursor's line on.
int draw_given(program const& it, int n)
{
    figure_output out;
    stop_on_write_errors(out.screen());
    it.draw(it.figure, out.where(), n);
    out.finish();
    return 0;
}

// Steps 1 to 6 of the frame. Without a prompt there is no read either: the
// program draws its fixed figure.
int run_frame(program const& it)
{
    figure_output out;
    terminal_console* const screen = out.screen();

    // With standard output redirected and the user at a terminal on standard
    // input and standard error, that terminal shows the prompt too, so that
    // the user does not type blind, and the notice of the key wait. Standard
    // output still gets the prompt, unchanged.
    std::optional<terminal_setup> user_terminal;
    if (screen == nullptr && same_terminal(standard_input, standard_error)) {
        user_terminal = terminal_setup::of(standard_error, utf8_glyphs());
    }
    std::optional<terminal_console> prompt_screen;
    // Only a copy: a failed write there drops it, and the program goes on.
    if (user_terminal && it.prompt) {
        terminal_setup copy = *user_terminal;
        copy.copy_only = true;
        prompt_screen.emplace(standard_error, copy);
    }
    terminal_console* const prompt_shown_on = prompt_screen ? &*prompt_screen : nullptr;
    // The console whose terminal shows the answer's echo, and the one whose
    // terminal standard error writes to: where the cursor is matters there.
    terminal_console* const typed_on =
        screen != nullptr && same_terminal(standard_input, standard_output) ? screen
                                                                            : prompt_shown_on;
    terminal_console const* const error_shown_on =
        screen != nullptr && same_terminal(standard_output, standard_error) ? screen
                                                                            : prompt_shown_on;

    row_reader reader(standard_input);
    keyboard keys(standard_input, reader);
    // The answer typed on a terminal this program draws on is echoed by the
    // frame as it reads it, after the prompt, also when it was typed ahead.
    std::optional<typed_line> typed;
    if (it.prompt && typed_on != nullptr && keys.on_terminal() &&
        platform::frame_edits_typed_line()) {
        keys.quiet_read();  // before the clear: nothing typed ahead is echoed after it
        typed.emplace(standard_input, *typed_on, *it.prompt);
        reader.read_from(&typed_line::read_into, &*typed);
    }
    stop_on_write_errors(error_shown_on);
    int status = 0;
    if (screen != nullptr) {
        screen->clrscr();
    }
    int n = 0;
    bool drawn = true;
    if (it.prompt) {
        format<> const prompt = *it.prompt;
        draw_on(out.where(), [prompt](auto& console) { console.printf(prompt); });
        out.hand_over();  // the prompt is on the screen while the read waits
        if (prompt_shown_on != nullptr) {
            prompt_shown_on->printf(prompt);
            prompt_shown_on->flush();
        }
        std::optional<std::int16_t> const answer = reader.read_number();
        if (typed) {
            typed->drop_rest();  // its echo moved the cursor already
        } else if (typed_on != nullptr && reader.line_continues()) {
            typed_on->echoed(true, 0);  // the rest of the line goes, up to its Enter
        } else if (typed_on != nullptr) {
            // Enter took the cursor to the start of a line; an answer ended
            // by the end of input left it after the echo.
            typed_on->echoed(reader.read_line_end(), reader.characters_after_line_end());
        }
        keys.after_read();
        if (answer) {
            n = *answer;
        } else {
            drawn = false;
            status = 1;
            complain_on(error_shown_on, "no row count was entered");
        }
    }
    if (drawn) {
        it.draw(it.figure, out.where(), n);
    }
    out.hand_over();  // the whole figure is on the screen while the key waits
    if (user_terminal) {
        // The answer's echo may have left the cursor after it (an answer
        // ended by the end of input); the message of a missing answer ends
        // its line.
        key_wait_notice(*user_terminal,
                        drawn && prompt_shown_on != nullptr && prompt_shown_on->column() != 0);
    }
    keys.getch();
    if (user_terminal) {
        key_wait_notice_done(*user_terminal);
    }
    out.finish();
    return status;
}

// The sample --help shows: what the program writes when it is answered with
// help_sample_rows (its prompt, the answer as typed, then its figure), or its
// fixed figure, drawn by its own loops on the stream console into memory.
// The buffer holds 64 KiB, and a figure of 3 rows takes a few hundred bytes:
// nothing is ever written out of it (to no descriptor).
text_buffer help_sample(program const& it)
{
    text_buffer bytes;
    bytes.resize(stream_state::buffer_size);
    stream_state sample{-1, bytes.data(), bytes.data()};
    output const where{&sample};
    if (it.prompt) {
        format<> const prompt = *it.prompt;
        draw_on(where, [prompt](auto& out) {
            out.printf(prompt);
            out.printf("%d", help_sample_rows);
            out.printf("\n");
        });
    }
    it.draw(it.figure, where, help_sample_rows);
    bytes.resize(static_cast<std::size_t>(sample.pos - bytes.data()));
    return bytes;
}

}  // namespace

int run(invocation const& given, program const& it)
{
    kind const k = it.prompt ? kind::asks_rows : kind::fixed_figure;
    request const asked = read_command_line(given, k);
    switch (asked.what) {
    case request::action::help: return write_out(help_text(k, given, help_sample(it)));
    case request::action::end: return asked.status;
    case request::action::draw: return draw_given(it, asked.rows);
    case request::action::interactive: break;
    }
    return run_frame(it);
}

}  // namespace frame::detail
