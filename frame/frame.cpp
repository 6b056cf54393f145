#include "frame/frame.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>
#include <string>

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

// One line on standard error: "program: message". When the message shares a
// terminal with a figure's unfinished line, it starts on a line of its own.
void complain(terminal_console const* screen, std::string_view message)
{
    std::string line;
    if (screen != nullptr && screen->column() != 0 &&
        same_terminal(standard_output, standard_error)) {
        line += '\n';
    }
    line += program_invocation_short_name;
    line += ": ";
    line += message;
    line += '\n';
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

// Steps 1 to 6 of the frame. Without a prompt there is no read either: the
// program draws its fixed figure.
int run_frame(format<> const* prompt, void* figure, figure_function draw)
{
    bool const terminal = ::isatty(standard_output) == 1;
    terminal_console screen(standard_output);
    char buffer[stream_state::buffer_size];
    stream_state stream{standard_output, buffer, buffer};
    output const where{terminal ? &screen : nullptr, terminal ? nullptr : &stream};

    row_reader reader(standard_input);
    keyboard keys(standard_input, reader);
    int status = 0;
    try {
        if (terminal) {
            screen.clrscr();
        }
        int n = 0;
        bool drawn = true;
        if (prompt != nullptr) {
            draw_on(where, [prompt](auto& out) { out.printf(*prompt); });
            hand_over(where);  // the prompt is on the screen while the read waits
            std::optional<std::int16_t> const answer = reader.read_number();
            if (terminal && same_terminal(standard_input, standard_output)) {
                screen.at_line_start();  // the Enter that ended the typed answer
            }
            keys.after_read();
            if (answer) {
                n = *answer;
            } else {
                drawn = false;
                status = 1;
                complain(where.screen, "no row count was entered");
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
        complain(where.screen, std::string("write error: ") + error.what());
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
