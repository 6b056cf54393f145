#include "frame/frame.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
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
void complain(console const& out, std::string_view message)
{
    std::string line;
    if (out.terminal() && out.column() != 0 && same_terminal(standard_output, standard_error)) {
        line += '\n';
    }
    line += program_invocation_short_name;
    line += ": ";
    line += message;
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        ssize_t const written = ::write(standard_error, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

console::mode output_mode()
{
    return ::isatty(standard_output) == 1 ? console::mode::terminal : console::mode::stream;
}

// Steps 1 to 6 of the frame. Without a prompt there is no read either: the
// program draws its fixed figure.
int run_frame(format<> const* prompt, void* figure, figure_function draw)
{
    console out(standard_output, output_mode());
    row_reader reader(standard_input);
    keyboard keys(standard_input, reader);
    int status = 0;
    try {
        out.clrscr();
        int n = 0;
        bool drawn = true;
        if (prompt != nullptr) {
            out.printf(*prompt);
            std::optional<std::int16_t> const answer = reader.read_number();
            if (out.terminal() && same_terminal(standard_input, standard_output)) {
                out.at_line_start();  // the Enter that ended the typed answer
            }
            keys.after_read();
            if (answer) {
                n = *answer;
            } else {
                drawn = false;
                status = 1;
                complain(out, "no row count was entered");
            }
        }
        if (drawn) {
            draw(figure, out, n);
        }
        keys.getch();
        out.flush();
    } catch (output_error const& error) {
        keys.restore();
        complain(out, std::string("write error: ") + error.what());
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
