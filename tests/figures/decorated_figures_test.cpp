// binary_wedge and binary_stack, and starred_wedge: small counts byte for
// byte through pipes, and the screen a real terminal shows where rows fill
// or pass the 80th column and where the screen is cleared. Each program
// against its model is the figure table's test, its worked example for 4
// rows worked_examples_test.cpp's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/decorated_model.hpp"
#include "figures/figure_table.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"
#include "support/text.hpp"

namespace {

using decorated_model::heading;
using figure_table::prompt_of;
using testing_support::run_program;

// ---- The binary triangles -------------------------------------------------

// The lines below the answer: the heading, an empty line, then the rows.
std::vector<std::string> binary_figure(std::string const& program, int n)
{
    return decorated_model::binary_lines(program == "binary_wedge", n);
}

char const* const binaries[] = {"binary_wedge", "binary_stack"};

TEST(DecoratedBinary, SmallCounts)
{
    struct example {
        char const* program;
        char const* answer;
        std::vector<std::string> lines;
    };
    example const examples[] = {
        {"binary_wedge", "1\n", {heading, "", "0 "}},
        {"binary_stack", "1\n", {heading, "", "1 "}},
        {"binary_wedge", "2\n", {heading, "", "0 ", "1 0 "}},
        {"binary_stack", "2\n", {heading, "", "1 0 ", "1 "}},
    };
    for (auto const& e : examples) {
        std::string expected = prompt_of(e.program);
        for (auto const& line : e.lines) {
            expected += line + "\n";
        }
        auto const result = run_program(e.program, e.answer);
        EXPECT_EQ(result.exit_code, 0) << e.program << " " << e.answer;
        EXPECT_EQ(result.err, "") << e.program << " " << e.answer;
        EXPECT_EQ(result.out, expected) << e.program << " " << e.answer;
    }
}

TEST(DecoratedBinary, NoHeadingWithoutARowCount)
{
    for (char const* program : binaries) {
        for (char const* answer : {"", "abc\n", "- 5\n"}) {
            auto const result = run_program(program, answer);
            EXPECT_EQ(result.exit_code, 1) << program << " [" << answer << "]";
            EXPECT_EQ(result.out, prompt_of(program)) << program << " [" << answer << "]";
        }
    }
}

TEST(DecoratedBinary, RowsOfFortyAndFortyOneCellsOnTheTerminal)
{
    // A pane tall enough to hold the whole figure for 41 rows (46 lines).
    for (char const* program : binaries) {
        testing_support::terminal term(testing_support::launch{.program = program}, 80, 50);
        std::string const prompt = figure_table::prompt_on_screen(program);
        ASSERT_TRUE(term.wait_for([&](auto const& s) { return !s.empty() && s[0] == prompt; }))
            << term.screen_text();
        term.type("41");
        term.press("Enter");

        std::string written = prompt_of(program) + "41\n";
        for (auto const& line : binary_figure(program, 41)) {
            written += line + "\n";
        }
        std::vector<std::string> expected = testing_support::lines_on_screen(written);
        expected.resize(50);  // the rest of the pane stays empty
        bool const drawn = term.wait_for([&](auto const& s) { return s == expected; });
        EXPECT_TRUE(drawn) << term.screen_text();

        term.press("x");
        EXPECT_EQ(testing_support::trimmed(term.wait_for_file("status")), "0") << program;
    }
}

// ---- The starred wedge ------------------------------------------------------

std::vector<std::string> const& wedge = decorated_model::starred_wedge_rows;

TEST(DecoratedStarredWedge, SameFiveRowsWhateverStandardInputHolds)
{
    std::string expected;
    for (auto const& row : wedge) {
        expected += row + "\n";
    }
    testing_support::run_options empty;
    empty.input_file = "/dev/null";
    testing_support::run_options typed;
    typed.input = "5\nabc\n";
    testing_support::run_options closed;
    closed.close_input = true;
    for (auto const* options : {&empty, &typed, &closed}) {
        auto const result = testing_support::run_program("starred_wedge", *options);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, expected);
    }
}

TEST(DecoratedStarredWedge, DrawnAtTheTopOfAClearedScreen)
{
    // Lines written before the program starts must be gone once it has drawn.
    testing_support::terminal term(testing_support::launch{
        .program = "starred_wedge", .first = "for k in 1 2 3 4 5 6 7 8; do echo junk $k; done"});
    std::vector<std::string> expected = wedge;
    expected.resize(25);
    EXPECT_TRUE(term.wait_for([&](auto const& s) { return s == expected; })) << term.screen_text();
    // The figure stays until a key is pressed, and stays on the screen after.
    EXPECT_EQ(testing_support::read_file(term.dir() + "/status"), "");
    term.press("Enter");
    EXPECT_EQ(testing_support::trimmed(term.wait_for_file("status")), "0");
    EXPECT_EQ(term.screen(), expected);
}

}  // namespace
