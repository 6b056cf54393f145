// The command line of every program: read_command_line turns the arguments
// into a request (run as always, draw a given row count, write --help, or
// end at once after --version or a usage error), writing what --version and
// a usage error write on the way. The options, the operand and the messages
// are those of the manual page docs/figures.6 (SYNOPSIS, OPTIONS, EXIT
// STATUS), in the GNU conventions; the name and an operand a message
// repeats are shown as message.hpp says.
//
// Each program's main hands the frame its argc and argv (frame.hpp).
#pragma once

#include <string_view>

#include "frame/text/text_buffer.hpp"

namespace frame::detail {

// The command line as main received it, the name the program was built
// under (its --version line goes by that name, whatever it was started as),
// that program's summary and whether its figure writes control codes
// (catalogue.hpp; empty and false for `figures`). argv[0]
// is the name it was started under, for messages; argv[1] to argv[argc - 1]
// are the arguments.
struct invocation {
    char const* built_as;
    std::string_view summary;
    bool writes_control_codes;
    int argc;
    char** argv;
};

// The three kinds of program, for the operand they take and their --help.
enum class kind { asks_rows, fixed_figure, list };

// What a figure program's command line asks for.
struct request {
    enum class action {
        interactive,  // no argument: clear, prompt, read, draw, key wait
        draw,         // ROWS: draw the figure for `rows`, then end
        help,         // --help: the caller writes help_text
        end,          // already done (--version, a usage error)
    };
    action what = action::interactive;
    int rows = 0;    // for draw: the operand ROWS, or figures' --draw=ROWS
    int status = 0;  // for end: the exit status
};

// Reads the command line of a program of the given kind: only a program
// that asks for a row count takes the ROWS operand. Takes the arguments in
// UTF-8 (platform::take_arguments) and the program's name for messages from
// argv[0] first (platform::program_name_in).
request read_command_line(invocation const& started, kind k);

}  // namespace frame::detail
