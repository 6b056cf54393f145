#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include "frame/consoles/terminal_echo.hpp"
#include "frame/input/input.hpp"
#include "frame/input/keyboard.hpp"
#include "frame/input/typed_line.hpp"
#include "frame/platform/platform.hpp"
#include "frame/program/command_line.hpp"
#include "frame/program/figure_output.hpp"
#include "frame/program/help.hpp"
#include "frame/program/message.hpp"
#include "frame/program/program.hpp"
#include "frame/text/text_buffer.hpp"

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

// The frame's stop after a failed write of the figure's output (write_error.hpp):
// the drawing ends there, the terminal gets its own settings back, the
// message is said and the program ends with status 1.
[[noreturn]] void stop_after_write_error(int error_number)
{
    flush_output_before_messages(nullptr, nullptr);
    platform::restore_terminal();
    complain_on(write_error_shown_on, write_error_message(error_number));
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
    // The settings as they are now: they may have changed during a stop.
    bool const adds_cr = platform::terminal_adds_cr(standard_error, shown_on.adds_cr);
    std::string_view const line_end = adds_cr ? "\n" : "\r\n";
    text_buffer notice = on_new_line ? text_buffer(line_end) : text_buffer();
    notice += shown_name() + ": press a key to end";
    [[maybe_unused]] int const ignored =
        platform::write_all(standard_error, notice.data(), notice.size());
}

// After the key: the notice is erased (back to the line's start, the line
// cleared) where the terminal takes escape sequences, and ended elsewhere.
void key_wait_notice_done(terminal_setup const& shown_on)
{
    bool const adds_cr = platform::terminal_adds_cr(standard_error, shown_on.adds_cr);
    std::string_view const done = !shown_on.clear.empty() ? "\r\x1b[K" : adds_cr ? "\n" : "\r\n";
    [[maybe_unused]] int const ignored =
        platform::write_all(standard_error, done.data(), done.size());
}

// A row count given on the command line: the figure alone, drawn at once,
// with no clear, prompt, read or key wait; standard input is not touched. On
// a terminal it is the same 80-column screen, from the cursor's line on.
int draw_given(program const& the_program, int n)
{
    figure_output out;
    stop_on_write_errors(out.screen());
    the_program.draw(the_program.figure, out.where(), n);
    out.finish();
    return 0;
}

// The consoles of one run, besides standard output's own (figure_output):
// where the prompt is shown again, where the answer's echo is, and where
// standard error's messages go; null where there is no such terminal.
class run_consoles {
public:
    run_consoles(terminal_console* screen, bool asks_rows)
    {
        // With standard output redirected and the user at a terminal on
        // standard input and standard error, the prompt is shown there too,
        // so that the user does not type blind. Standard output still gets
        // it, unchanged. Only a copy: a failed write there drops it, and the
        // program goes on.
        // That terminal also shows the notice of the key wait.
        if (screen == nullptr && same_terminal(standard_input, standard_error)) {
            user_terminal = terminal_setup::of(standard_error, utf8_glyphs());
            if (asks_rows) {
                terminal_setup copy = *user_terminal;
                copy.copy_only = true;
                prompt_copy_.emplace(standard_error, copy);
                prompt_shown_on = &*prompt_copy_;
            }
        }
        // Where the cursor is matters on the terminal that shows the
        // answer's echo, and on the one standard error writes to.
        typed_on = screen != nullptr && same_terminal(standard_input, standard_output)
                       ? screen
                       : prompt_shown_on;
        error_shown_on = screen != nullptr && same_terminal(standard_output, standard_error)
                             ? screen
                             : prompt_shown_on;
    }
    run_consoles(run_consoles const&) = delete;
    run_consoles& operator=(run_consoles const&) = delete;

    // The user's terminal on standard input and standard error when the
    // figure goes elsewhere.
    std::optional<terminal_setup> user_terminal;
    terminal_console* prompt_shown_on = nullptr;
    terminal_console* typed_on = nullptr;
    terminal_console const* error_shown_on = nullptr;

private:
    std::optional<terminal_console> prompt_copy_;
};

// The line editor of the answer typed on the terminal, when the frame edits
// it: in static storage, as its 16 KiB of line would otherwise be in
// run_frame's stack frame. A run reads one answer. Nothing tidies it at
// the exit, which may come in the middle of the run.
std::optional<typed_line> typed_answer;
static_assert(std::is_trivially_destructible_v<typed_line>,
              "the answer's editor needs no tidying at the exit");

// Steps 1 to 6 of the frame. Without a prompt there is no read either: the
// program draws its fixed figure.
int run_frame(program const& the_program)
{
    figure_output out;
    terminal_console* const screen = out.screen();
    run_consoles const consoles(screen, the_program.prompt.has_value());
    terminal_console* const prompt_shown_on = consoles.prompt_shown_on;
    terminal_console* const typed_on = consoles.typed_on;
    terminal_console const* const error_shown_on = consoles.error_shown_on;

    row_reader reader(standard_input);
    keyboard keys(standard_input, reader);
    // The answer typed on a terminal this program draws on is echoed by the
    // frame as it reads it, after the prompt, also when it was typed ahead.
    std::optional<typed_line>& typed = typed_answer;
    if (the_program.prompt && typed_on != nullptr && keys.on_terminal() &&
        platform::frame_edits_typed_line()) {
        keys.quiet_read();  // before the clear: nothing typed ahead is echoed after it
        typed.emplace(standard_input, *typed_on, *the_program.prompt, platform::utf8_locale());
        reader.read_from(&typed_line::read_into, &*typed);
    }
    stop_on_write_errors(error_shown_on);
    int status = 0;
    // 1. Clear the screen.
    if (screen != nullptr) {
        screen->clrscr();
    }
    int n = 0;
    bool drawn = true;
    // 2. Write the prompt; 3. read the row count.
    if (the_program.prompt) {
        format<> const prompt = *the_program.prompt;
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
            terminal_echo(*typed_on).echoed(true, 0);  // the rest of the line goes, up to its Enter
        } else if (typed_on != nullptr) {
            // Enter took the cursor to the start of a line; an answer ended
            // by the end of input left it after the echo.
            terminal_echo(*typed_on).echoed(reader.read_line_end(),
                                            reader.characters_after_line_end());
        }
        keys.after_read();
        if (answer) {
            n = *answer;
            platform::row_count_read(n);
        } else {
            drawn = false;
            status = 1;
            complain_on(error_shown_on, "no row count was entered");
        }
    }
    // 4. Draw the figure.
    if (drawn) {
        the_program.draw(the_program.figure, out.where(), n);
    }
    // 5. Wait for one key, the whole figure on the screen.
    out.hand_over();
    if (consoles.user_terminal) {
        // The answer's echo may have left the cursor after it (an answer
        // ended by the end of input); the message of a missing answer ends
        // its line.
        key_wait_notice(*consoles.user_terminal,
                        drawn && prompt_shown_on != nullptr && prompt_shown_on->column() != 0);
    }
    keys.getch();
    if (consoles.user_terminal) {
        key_wait_notice_done(*consoles.user_terminal);
    }
    // 6. End, leaving the figure on the screen.
    out.finish();
    typed.reset();
    return status;
}

// The sample --help shows: what the program writes when it is answered with
// help_sample_rows (its prompt, the answer as typed, then its figure), or its
// fixed figure, drawn by its own loops on the stream console into memory.
// The buffer holds 64 KiB, and a figure of 3 rows takes a few hundred bytes:
// nothing is ever written out of it (to no descriptor).
text_buffer help_sample(program const& the_program)
{
    text_buffer bytes;
    bytes.resize(stream_state::buffer_size);
    stream_state sample{-1, bytes.data(), bytes.data()};
    output const where{&sample};
    if (the_program.prompt) {
        format<> const prompt = *the_program.prompt;
        draw_on(where, [prompt](auto& out) {
            out.printf(prompt);
            out.printf("%d", help_sample_rows);
            out.printf("\n");
        });
    }
    the_program.draw(the_program.figure, where, help_sample_rows);
    bytes.resize(static_cast<std::size_t>(sample.pos - bytes.data()));
    return bytes;
}

}  // namespace

int run(invocation const& given, program const& the_program)
{
    kind const k = the_program.prompt ? kind::asks_rows : kind::fixed_figure;
    request const asked = read_command_line(given, k);
    switch (asked.what) {
    case request::action::help: return write_out(help_text(k, given, help_sample(the_program)));
    case request::action::end: return asked.status;
    case request::action::draw: return draw_given(the_program, asked.rows);
    case request::action::interactive: break;
    }
    return run_frame(the_program);
}

}  // namespace frame::detail
