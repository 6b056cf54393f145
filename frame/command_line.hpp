// The command line of every program, in the GNU conventions:
//
//   <program> [ROWS]     a program that asks for a row count
//   starred_wedge        the figure that asks nothing: no operand
//   figures              the list of the figure programs
//
// and, for every one, --help and --version (long options only; any
// unambiguous abbreviation, e.g. --vers, is taken for the whole). Options may
// stand before or after the operand; "--" ends them, and an argument that is
// "-" or starts with "-" and a digit ("-3") is an operand.
//
// ROWS is an optional sign and decimal digits, from -32768 to 32767. With it
// the figure is drawn for that row count and the program ends: no clear, no
// prompt, no read and no key wait, and standard input is not touched.
// Without any argument a program runs exactly as it always has.
//
// --help and --version write to standard output and end with status 0 (1,
// with "<program>: write error: <reason>", when it cannot be written). A
// usage error (an unknown option, an operand where none is taken, a second
// one, a row count that is not such a number) writes nothing to standard
// output, two lines to standard error,
//
//   <program>: <what is wrong>
//   Try '<program> --help' for more information.
//
// and ends with status 2.
//
// The frame sees the arguments without main passing them: startup.cpp,
// built into every program, hands them over before main runs.
#pragma once

namespace frame::detail {

// `program` is the name the program was built under (--version and the
// summary go by it); argv[1] to argv[argc - 1] are the arguments.
void take_command_line(char const* program, int argc, char** argv);

// What a figure program's command line asks for.
struct request {
    enum class action {
        interactive,  // no argument: clear, prompt, read, draw, key wait
        draw,         // ROWS: draw the figure for `rows`, then end
        end,          // already done (--help, --version, a usage error)
    };
    action what = action::interactive;
    int rows = 0;    // for draw
    int status = 0;  // for end: the exit status
};

// Reads the command line of a figure program; `takes_rows` tells whether it
// asks for a row count, and so takes the ROWS operand.
request read_command_line(bool takes_rows);

}  // namespace frame::detail
