#include "frame/frame.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>
#include <string>

#include "frame/command_line.hpp"
#include "frame/input.hpp"
#include "frame/keyboard.hpp"

namespace frame::detail {

namespace {

constexpr int standard_input = STDIN_FILENO;
constexpr int standard_output = STDOUT_FILENO;
constexpr int standard_error = STDERR_FILENO;

bool same_terminal(int a, int b)
{
    struct stat first {};
    struct stat second {};
    return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &first) == 0 &&
           ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

// One line on standard error: "program: message". `shown_on` is the console
// of the terminal standard error shares, if any: when its cursor is not at
// the start of a line (an unfinished figure row, or the prompt and an answer
// ended without Enter), the message starts on a line of its own, and its
// lines end the way that terminal's lines do.
void complain(terminal_console const* shown_on, std::string_view message)
{
    std::string_view const line_end = shown_on != nullptr ? shown_on->line_end() : "\n";
    std::string line;
    if (shown_on != nullptr && shown_on->column() != 0) {
        line += line_end;
    }
    line += program_invocation_short_name;
    line += ": ";
    line += message;
    line += line_end;
    try {
        write_all(standard_error, line.data(), line.size());
    } catch (output_error const&) {
        // Nowhere left to tell it; the exit status still does.
    }
}

// The terminal console holds an unfinished line; before the program waits
// for the user, the screen shows it. A file or a pipe keeps its blocks.
void hand_over(output const& where)
{
    if (where.screen != nullptr) {
        where.screen->flush();
    }
}

// A row count given on the command line: the figure alone, drawn at once,
// with no clear, prompt, read or key wait; standard input is not touched. On
// a terminal it is the same 80-column screen, from the cursor's line on.
int draw_given(int n, void* figure, figure_function draw)
{
    bool const terminal = ::isatty(standard_output) == 1;
    // The glyphs in the locale's character set, converted once; only the
    // terminal shows them (a file or a pipe gets the raw bytes).
    glyph_table glyphs{};
    std::optional<terminal_console> screen;
    if (terminal) {
        glyphs = locale_glyphs();
        screen.emplace(standard_output, terminal_setup::of(standard_output, glyphs));
    }
    char buffer[stream_state::buffer_size];
    stream_state stream{standard_output, buffer, buffer};
    output const where{terminal ? &*screen : nullptr, terminal ? nullptr : &stream};
    try {
        draw(figure, where, n);
        if (terminal) {
            screen->flush();
        } else {
            stream.flush();
        }
    } catch (output_error const& error) {
        complain(where.screen, std::string("write error: ") + error.what());
        return 1;
    }
    return 0;
}

// Steps 1 to 6 of the frame. Without a prompt there is no read either: the
// program draws its fixed figure.
int run_frame(format<> const* prompt, void* figure, figure_function draw)
{
    request const asked = read_command_line(prompt != nullptr);
    if (asked.what == request::action::end) {
        return asked.status;
    }
    if (asked.what == request::action::draw) {
        return draw_given(asked.rows, figure, draw);
    }
    bool const terminal = ::isatty(standard_output) == 1;
    // The glyphs in the locale's character set, converted once; only the
    // terminal shows them (a file or a pipe gets the raw bytes).
    glyph_table glyphs{};
    std::optional<terminal_console> screen;
    if (terminal) {
        glyphs = locale_glyphs();
        screen.emplace(standard_output, terminal_setup::of(standard_output, glyphs));
    }
    char buffer[stream_state::buffer_size];
    stream_state stream{standard_output, buffer, buffer};
    output const where{terminal ? &*screen : nullptr, terminal ? nullptr : &stream};

    // With standard output redirected and the user at a terminal on standard
    // input and standard error, the prompt is shown there too, so that the
    // user does not type blind. Standard output still gets it, unchanged.
    bool const prompt_on_error =
        !terminal && prompt != nullptr && same_terminal(standard_input, standard_error);
    std::optional<terminal_console> prompt_screen;
    if (prompt_on_error) {
        prompt_screen.emplace(standard_error, terminal_setup::of(standard_error, utf8_glyphs()));
    }
    // The console whose terminal shows the answer's echo, and the one whose
    // terminal standard error writes to: where the cursor is matters there.
    terminal_console* const typed_on = terminal && same_terminal(standard_input, standard_output)
                                           ? &*screen
                                       : prompt_on_error ? &*prompt_screen
                                                         : nullptr;
    terminal_console const* const error_shown_on =
        terminal && same_terminal(standard_output, standard_error) ? &*screen
        : prompt_on_error                                          ? &*prompt_screen
                                                                   : nullptr;

    row_reader reader(standard_input);
    keyboard keys(standard_input, reader);
    int status = 0;
    try {
        if (terminal) {
            screen->clrscr();
        }
        int n = 0;
        bool drawn = true;
        if (prompt != nullptr) {
            draw_on(where, [prompt](auto& out) { out.printf(*prompt); });
            hand_over(where);  // the prompt is on the screen while the read waits
            if (prompt_on_error) {
                try {
                    prompt_screen->printf(*prompt);
                    prompt_screen->flush();
                } catch (output_error const&) {
                    // Only a courtesy copy: standard output is what counts.
                }
            }
            std::optional<std::int16_t> const answer = reader.read_number();
            if (typed_on != nullptr && reader.line_continues()) {
                typed_on->echoed(true, 0);  // the rest of the line goes, up to its Enter
            } else if (typed_on != nullptr) {
                // Enter took the cursor to the start of a line; an answer
                // ended by the end of input left it after the echo.
                typed_on->echoed(reader.read_line_end(), reader.characters_after_line_end());
            }
            keys.after_read();
            if (answer) {
                n = *answer;
            } else {
                drawn = false;
                status = 1;
                complain(error_shown_on, "no row count was entered");
            }
        }
        if (drawn) {
            draw(figure, where, n);
        }
        hand_over(where);  // the whole figure is on the screen while the key waits
        keys.getch();
        if (!terminal) {
            stream.flush();
        }
    } catch (output_error const& error) {
        keys.restore();
        complain(error_shown_on, std::string("write error: ") + error.what());
        status = 1;
    }
    return status;
}

}  // namespace

int run_prompted(format<> prompt, void* figure, figure_function draw)
{
    return run_frame(&prompt, figure, draw);
}

int run_fixed(void* figure, figure_function draw) { return run_frame(nullptr, figure, draw); }

}  // namespace frame::detail
