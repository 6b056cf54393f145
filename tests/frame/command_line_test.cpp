// The command line's reading, in this process: what each command line asks
// for (the action, the row count, the status) and what the reading writes on
// the way, standard output and error caught in files. The programs' own
// command lines, messages and all, are tested in figures/command_line_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/program/command_line.hpp"
#include "frame/program/message.hpp"
#include "support/memory_file.hpp"
#include "support/process.hpp"

namespace {

using frame::detail::invocation;
using frame::detail::kind;
using frame::detail::read_command_line;
using frame::detail::request;
using testing_support::memory_file;
using action = request::action;
using arguments = std::vector<std::string>;

// What one call of read() gives back. `asked` is the decision alone: for action::help no text is
// caught, since the reading only reports that help was wanted. The two strings hold everything
// written while the descriptors were redirected, to the byte.
struct reading {
    request asked;
    std::string out;
    std::string err;
};

// Reads the command line `name` and `args` as the program built as `built`
// of kind `k` does, its standard output and error into files meanwhile.
// Without a name, argc is 0.
reading read(kind k, arguments const& args, char const* built = "number_rhombus",
             char const* name = "/usr/games/number_rhombus")
{
    // A copy, because `args` is const while argv hands out plain `char*`. It must stay alive and
    // unchanged until read_command_line has returned.
    std::vector<std::string> words = args;
    // A null name leaves `words` with the arguments alone, so with none of those argc comes out as
    // 0. An empty name is another case: it is inserted, and argc is 1 with "" as argv[0].
    if (name != nullptr) {
        words.insert(words.begin(), name);
    }
    // Taken only after the insert above, which may move the strings and would leave earlier
    // pointers dangling.
    std::vector<char*> argv = testing_support::pointers_to(words);
    memory_file out;
    memory_file err;
    // Whatever stdio still holds, such as the test runner's own progress lines, has to leave
    // before the descriptors change. Otherwise it could come out in the middle and be taken for
    // the reading's output.
    std::fflush(stdout);
    std::fflush(stderr);
    // dup2 closes the descriptor it replaces, so these duplicates are the only way back to the
    // real output. No expectation stands between here and the restoring, as its failure message
    // would vanish into the files.
    int const saved_out = ::dup(STDOUT_FILENO);
    int const saved_err = ::dup(STDERR_FILENO);
    ::dup2(out.fd(), STDOUT_FILENO);
    ::dup2(err.fd(), STDERR_FILENO);
    // argc counts the name too: {"5"} under the default name gives 2, and {} gives 1.
    invocation const given{built, "a summary", false, static_cast<int>(words.size()), argv.data()};
    // Errors come back as action::end with a status instead of ending the process, which is what
    // lets many command lines be read in one test. Nothing is flushed afterwards, so text is
    // caught only if it has reached the descriptor by the time this returns.
    request const asked = read_command_line(given, k);
    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_err, STDERR_FILENO);
    ::close(saved_out);
    ::close(saved_err);
    // The name for messages was taken from `words`, which go now.
    frame::detail::name_program(built, {});
    // The texts become strings here, while both memory files still exist.
    return {asked, out.text(), err.text()};
}

// The whole of standard error for a wrong command line, under read()'s default name. Tests that
// start the program under another name spell their text out instead.
std::string usage_error(std::string const& what)
{
    return "number_rhombus: " + what + "\nTry 'number_rhombus --help' for more information.\n";
}

// The two macros must expand to string literals, since they are joined to their neighbours at
// compile time.
std::string const version = "number_rhombus (" FIGURES_PACKAGE ") " FIGURES_VERSION "\n";

// One row of the tables below, filled by position, so the order of the fields matters. A 0 in
// `rows` or `status` is mere filler when `what` is an action that does not use it.
struct line_case {
    kind k;
    arguments args;
    action what;
    int rows;    // for draw
    int status;  // for end
    std::string out;
    std::string err;
};

// Runs each row under the default name. The expectations do not stop at a failure, so one run
// shows every row that is wrong.
void check(std::vector<line_case> const& cases)
{
    for (auto const& c : cases) {
        // Brackets keep the arguments apart in a failure message: {"--", "-5"} shows as [--][-5],
        // and a single empty argument as [], where no arguments show nothing.
        std::string where;
        for (auto const& arg : c.args) {
            where += "[" + arg + "]";
        }
        reading const got = read(c.k, c.args);
        EXPECT_EQ(got.asked.what, c.what) << where;
        if (c.what == action::draw) {
            EXPECT_EQ(got.asked.rows, c.rows) << where;
        }
        if (c.what == action::end) {
            EXPECT_EQ(got.asked.status, c.status) << where;
        }
        // Compared for every action, so an interactive, draw or help reading that writes anything
        // at all fails.
        EXPECT_EQ(got.out, c.out) << where;
        EXPECT_EQ(got.err, c.err) << where;
    }
}

// The order of the checks shows in the rows: the number of operands comes before their content, so
// {"x", "2"} complains of the 2, and a non-digit comes before the range, so 99999999999x is
// invalid, not out of range. Leading zeros do not count towards the range, as 0032767 is accepted.
TEST(CommandLineReading, TheRowsOperandOfAFigureThatAsksForThem)
{
    kind const k = kind::asks_rows;
    std::string const out_of_range = "row count out of range (-32768 to 32767): ";
    check({
        {k, {}, action::interactive, 0, 0, "", ""},
        {k, {"5"}, action::draw, 5, 0, "", ""},
        {k, {"0"}, action::draw, 0, 0, "", ""},
        // A minus and a digit is a number, not an option.
        {k, {"-3"}, action::draw, -3, 0, "", ""},
        {k, {"+7"}, action::draw, 7, 0, "", ""},
        {k, {"-0"}, action::draw, 0, 0, "", ""},
        {k, {"0032767"}, action::draw, 32767, 0, "", ""},
        {k, {"-32768"}, action::draw, -32768, 0, "", ""},
        {k, {"32768"}, action::end, 0, 2, "", usage_error(out_of_range + "'32768'")},
        {k, {"-32769"}, action::end, 0, 2, "", usage_error(out_of_range + "'-32769'")},
        // Past the range it stops counting, and still finds a non-digit.
        {k,
         {"99999999999999999999"},
         action::end,
         0,
         2,
         "",
         usage_error(out_of_range + "'99999999999999999999'")},
        {k,
         {"99999999999x"},
         action::end,
         0,
         2,
         "",
         usage_error("invalid row count: '99999999999x'")},
        {k, {""}, action::end, 0, 2, "", usage_error("invalid row count: ''")},
        {k, {"-"}, action::end, 0, 2, "", usage_error("invalid row count: '-'")},
        {k, {"+-1"}, action::end, 0, 2, "", usage_error("invalid row count: '+-1'")},
        {k, {"1", "2"}, action::end, 0, 2, "", usage_error("extra operand '2'")},
        {k, {"x", "2"}, action::end, 0, 2, "", usage_error("extra operand '2'")},
        // After "--" everything is an operand, "--" itself only once.
        {k, {"--"}, action::interactive, 0, 0, "", ""},
        {k, {"--", "-5"}, action::draw, -5, 0, "", ""},
        {k, {"4", "--"}, action::draw, 4, 0, "", ""},
        {k, {"--", "--"}, action::end, 0, 2, "", usage_error("invalid row count: '--'")},
        {k, {"--", "--help"}, action::end, 0, 2, "", usage_error("invalid row count: '--help'")},
    });
}

// An abbreviation must be a prefix of the option's name: --hel is one, --helpx is not, and the
// empty name in --=1 matches nothing. Messages give the full name, so --ver=1 is answered with
// '--version'. In the last row the character is two bytes of UTF-8, and both must be quoted,
// without the x after them.
TEST(CommandLineReading, OptionsAnywhereTheFirstOfThemDecidingAndAbbreviated)
{
    kind const k = kind::asks_rows;
    check({
        {k, {"--help"}, action::help, 0, 0, "", ""},
        {k, {"--h"}, action::help, 0, 0, "", ""},
        {k, {"--hel"}, action::help, 0, 0, "", ""},
        {k, {"--version"}, action::end, 0, 0, version, ""},
        {k, {"--v"}, action::end, 0, 0, version, ""},
        // Options are read before the operands are looked at, in order.
        {k, {"5", "--help"}, action::help, 0, 0, "", ""},
        {k, {"1", "2", "--version"}, action::end, 0, 0, version, ""},
        {k, {"--help", "--version"}, action::help, 0, 0, "", ""},
        {k, {"--version", "--help"}, action::end, 0, 0, version, ""},
        {k, {"--help", "--bogus"}, action::help, 0, 0, "", ""},
        {k,
         {"--bogus", "--help"},
         action::end,
         0,
         2,
         "",
         usage_error("unrecognized option '--bogus'")},
        {k, {"x", "--help"}, action::help, 0, 0, "", ""},
        {k, {"--", "5", "--help"}, action::end, 0, 2, "", usage_error("extra operand '--help'")},
        // Only the list takes --draw.
        {k, {"--draw=5"}, action::end, 0, 2, "", usage_error("unrecognized option '--draw=5'")},
        {k, {"--d"}, action::end, 0, 2, "", usage_error("unrecognized option '--d'")},
        {k, {"--helpx"}, action::end, 0, 2, "", usage_error("unrecognized option '--helpx'")},
        {k, {"--=1"}, action::end, 0, 2, "", usage_error("unrecognized option '--=1'")},
        {k,
         {"--help="},
         action::end,
         0,
         2,
         "",
         usage_error("option '--help' doesn't allow an argument")},
        {k,
         {"--ver=1"},
         action::end,
         0,
         2,
         "",
         usage_error("option '--version' doesn't allow an argument")},
        // Short options: none, the first character named.
        {k, {"-h"}, action::end, 0, 2, "", usage_error("invalid option -- 'h'")},
        {k, {"-vh"}, action::end, 0, 2, "", usage_error("invalid option -- 'v'")},
        {k, {"-\xc3\xa9x"}, action::end, 0, 2, "", usage_error("invalid option -- '\xc3\xa9'")},
    });
}

// An operand is refused as extra before it is looked at as a number, so even a well-formed 3 gets
// no row count message.
TEST(CommandLineReading, AFixedFigureTakesNoOperand)
{
    kind const k = kind::fixed_figure;
    check({
        {k, {}, action::interactive, 0, 0, "", ""},
        {k, {"--help"}, action::help, 0, 0, "", ""},
        {k, {"3"}, action::end, 0, 2, "", usage_error("extra operand '3'")},
        {k, {"--", "-3"}, action::end, 0, 2, "", usage_error("extra operand '-3'")},
        {k, {"--draw=3"}, action::end, 0, 2, "", usage_error("unrecognized option '--draw=3'")},
    });
}

// Each value is checked as it is met, so a bad first --draw ends the reading though a good one
// follows. An empty value (--draw=) is an invalid count, while a missing one (--draw at the end)
// is a missing argument. A bare operand is never a row count here.
TEST(CommandLineReading, TheListsDrawTakesItsRowCountAfterAnEqualsSignOrAsTheNextArgument)
{
    kind const k = kind::list;
    check({
        {k, {}, action::interactive, 0, 0, "", ""},
        {k, {"--draw=4"}, action::draw, 4, 0, "", ""},
        {k, {"--draw", "4"}, action::draw, 4, 0, "", ""},
        {k, {"--d=-2"}, action::draw, -2, 0, "", ""},
        {k, {"--dr", "+3"}, action::draw, 3, 0, "", ""},
        // The next argument whatever it is, an option's look or "--".
        {k, {"--draw", "-5"}, action::draw, -5, 0, "", ""},
        {k,
         {"--draw", "--help"},
         action::end,
         0,
         2,
         "",
         usage_error("invalid row count: '--help'")},
        {k, {"--draw", "--"}, action::end, 0, 2, "", usage_error("invalid row count: '--'")},
        // The last one given counts; --help still wins after it.
        {k, {"--draw=1", "--draw=2"}, action::draw, 2, 0, "", ""},
        {k, {"--draw=1", "--help"}, action::help, 0, 0, "", ""},
        {k, {"--draw=x", "--draw=2"}, action::end, 0, 2, "", usage_error("invalid row count: 'x'")},
        {k,
         {"--draw=32768"},
         action::end,
         0,
         2,
         "",
         usage_error("row count out of range (-32768 to 32767): '32768'")},
        {k, {"--draw="}, action::end, 0, 2, "", usage_error("invalid row count: ''")},
        {k, {"--draw"}, action::end, 0, 2, "", usage_error("option '--draw' requires an argument")},
        {k, {"3"}, action::end, 0, 2, "", usage_error("extra operand '3'")},
        {k, {"--draw=2", "3"}, action::end, 0, 2, "", usage_error("extra operand '3'")},
    });
}

// These readings need names of their own, which check() cannot pass, so they call read() directly.
TEST(CommandLineReading, MessagesGoByTheNameStartedUnderAndVersionByTheBuiltOne)
{
    // The name is argv[0]'s last part; with no argv[0] at all, the built
    // name stands in.
    reading const renamed = read(kind::asks_rows, {"x"}, "number_rhombus", "./bin/rhombus");
    EXPECT_EQ(renamed.err,
              "rhombus: invalid row count: 'x'\nTry 'rhombus --help' for more information.\n");
    // Started as "rh", yet the expected text is the same constant as for the default name.
    reading const version_renamed = read(kind::asks_rows, {"--version"}, "number_rhombus", "rh");
    EXPECT_EQ(version_renamed.out, version);
    // argc is 0 here, so the reading must not count on a first word to step over.
    reading const nameless = read(kind::asks_rows, {}, "number_rhombus", nullptr);
    EXPECT_EQ(nameless.asked.what, action::interactive);
    EXPECT_EQ(nameless.err, "");
    // An empty argv[0] is present but names nothing, and the message falls back to "figures" as
    // well.
    reading const built_name = read(kind::list, {"-x"}, "figures", "");
    EXPECT_EQ(built_name.err,
              "figures: invalid option -- 'x'\nTry 'figures --help' for more information.\n");
}

}  // namespace
