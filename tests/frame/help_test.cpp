// The text of --help as the frame makes it, in this process: the usage line
// and the options of each kind of program, the names it goes by, and the
// sample laid out as the 80-column screen shows it. That every program's
// help holds its own screen for the answer 3 is figures/figure_samples_test.cpp's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/program/command_line.hpp"
#include "frame/program/help.hpp"
#include "frame/program/message.hpp"

namespace {

using frame::detail::help_text;
using frame::detail::invocation;
using frame::detail::kind;

// The help of a program built as `built`, started as `name`.
std::string help_of(kind k, std::string_view sample, bool control_codes = false,
                    char const* built = "number_rhombus", char const* name = "number_rhombus")
{
    frame::detail::name_program(built, name);
    invocation const given{built, "a rhombus of numbers", control_codes, 0, nullptr};
    return std::string(help_text(k, given, sample).view());
}

bool has(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Help, EachKindHasItsUsageItsOptionsAndItsExitStatuses)
{
    struct kind_case {
        char const* what;
        kind k;
        std::string sample;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Whole lines, each in one piece.
    std::vector<kind_case> const cases = {
        {"a figure that asks for its rows",
         kind::asks_rows,
         "Rows :- 3\n 1\n",
         {"Usage: number_rhombus [ROWS]\n  or:  number_rhombus OPTION\n",
          "\nDraw a rhombus of numbers.\n\nIts prompt, answered with 3, and its figure:\n",
          "figure:\n\nRows :- 3\n 1\n\nWithout ROWS: ",
          "\nWith ROWS: draw the figure for ROWS rows and end", "are written as raw bytes.\n",
          "\n      --help     display this help and exit\n",
          "\n      --version  output version information and exit\n",
          "\n 1  no row count was entered, or standard output could not be written\n",
          "\n 2  the command line was wrong\n"},
         {"--draw", "control codes"}},
        {"a fixed figure",
         kind::fixed_figure,
         " *\n",
         {"Usage: number_rhombus\n  or:  number_rhombus OPTION\n",
          ".\n\nIts figure:\n\n *\n\nClear the screen",
          "It takes no\noperand and reads no row count.\n", "\n 0  the figure was drawn\n",
          "\n 1  standard output could not be written\n", "\n 2  the command line was wrong\n"},
         {"ROWS", "answered with"}},
        {"the list",
         kind::list,
         "",
         // Its summary (the catalogue's row), and no sample after it.
         {"Usage: number_rhombus [--draw=ROWS]\n  or:  number_rhombus OPTION\nList ",
          ".\n\nRun a program by its name to draw its figure.\n",
          "\n      --draw=ROWS  draw every figure for ROWS rows\n",
          "\n      --help       display this help and exit\n",
          "\n 1  standard output could not be written, or a program could not draw\n"},
         {"Its figure", "Draw a rhombus", "no row count was entered"}},
    };
    for (auto const& c : cases) {
        std::string const help = help_of(c.k, c.sample);
        for (auto const& part : c.present) {
            EXPECT_TRUE(has(help, part)) << c.what << ": no\n" << part << "\nin\n" << help;
        }
        for (auto const& part : c.absent) {
            EXPECT_FALSE(has(help, part)) << c.what << ": " << part << "\nin\n" << help;
        }
        EXPECT_TRUE(help.ends_with("\nFull documentation: man number_rhombus\n")) << c.what;
    }
}

TEST(Help, TellsOfControlCodesOnlyForAFigureThatWritesThem)
{
    std::string const sentence =
        ": the figure of many rows writes control codes\n(0-31, 127, 128-159) among its letters.\n";
    EXPECT_TRUE(has(help_of(kind::asks_rows, "x\n", true), sentence));
    EXPECT_FALSE(has(help_of(kind::asks_rows, "x\n", false), sentence));
}

TEST(Help, UsageGoesByTheNameStartedUnderAndTheManualByTheBuiltOne)
{
    std::string const help =
        help_of(kind::asks_rows, "x\n", false, "number_rhombus", "my\x1b[31mrhombus");
    EXPECT_TRUE(
        help.starts_with("Usage: my\\033[31mrhombus [ROWS]\n  or:  my\\033[31mrhombus "
                         "OPTION\n"))
        << help;
    EXPECT_TRUE(help.ends_with("man number_rhombus\n")) << help;
    // No name started under: the built one.
    EXPECT_TRUE(help_of(kind::list, "", false, "figures", "").starts_with("Usage: figures "));
}

TEST(Help, TheSampleIsLaidOutAsTheScreenShowsIt)
{
    // A line break after every character in column 80, and the last line
    // ended; a line of exactly 80 columns then shows an empty line after it.
    std::string const a80(80, 'a');
    struct layout_case {
        std::string sample;
        std::string shown;
    };
    std::vector<layout_case> const cases = {
        {"ab", "ab\n"},
        {"ab\n", "ab\n"},
        {a80 + "b\n", a80 + "\nb\n"},
        {a80 + a80 + "bc", a80 + "\n" + a80 + "\nbc\n"},
        {a80 + "\nb\n", a80 + "\n\nb\n"},
        {a80, a80 + "\n"},
        {"\n\n", "\n\n"},
    };
    std::string const before = "and its figure:\n\n";
    for (auto const& c : cases) {
        std::string const help = help_of(kind::asks_rows, c.sample);
        std::size_t const from = help.find(before);
        ASSERT_NE(from, std::string::npos) << help;
        EXPECT_EQ(help.substr(from + before.size(), c.shown.size() + 1), c.shown + "\n")
            << c.sample;
    }
}

}  // namespace
