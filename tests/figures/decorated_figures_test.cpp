// hollow_rhombus and star_rhombus, binary_wedge and binary_stack, and
// starred_wedge: the worked examples byte for byte through pipes, the edge
// rows as the figures describe them, and the screen a real terminal shows
// where rows fill or pass the 80th column and where the screen is cleared.
// Each program against its model is the figure table's test.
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
using testing_support::rows_after;
using testing_support::run_program;

// ---- The two rhombuses ----------------------------------------------------

char const* const rhombuses[] = {"hollow_rhombus", "star_rhombus"};

TEST(DecoratedRhombus, WorkedExamplesForFourRows)
{
    auto const indent = [](int spaces, char const* rest) {
        return std::string(static_cast<std::size_t>(spaces), ' ') + rest;
    };
    std::vector<std::vector<std::string>> const expected = {
        {indent(39, "1"), indent(36, "2  1  2"), indent(33, "3     1     3"),
         indent(30, "4        1        4"), indent(33, "3     1     3"), indent(36, "2  1  2"),
         indent(39, "1")},
        {indent(39, "1"), indent(36, "*  1  *"), indent(33, "3  *  1  *  3"),
         indent(30, "*  3  *  1  *  3  *"), indent(33, "3  *  1  *  3"), indent(36, "*  1  *"),
         indent(39, "1")},
    };
    for (std::size_t p = 0; p < std::size(rhombuses); ++p) {
        auto const result = run_program(rhombuses[p], "4\n");
        EXPECT_EQ(result.exit_code, 0) << rhombuses[p];
        EXPECT_EQ(result.err, "") << rhombuses[p];
        EXPECT_EQ(rows_after(result.out, prompt_of(rhombuses[p])), expected[p]) << rhombuses[p];
    }
}

TEST(DecoratedRhombus, ThreeDigitValuesTouchTheCellBefore)
{
    // Rows 100 and 101 (half-widths 100 and 101) of the rhombus for 101.
    auto const hollow =
        rows_after(run_program("hollow_rhombus", "101\n").out, prompt_of("hollow_rhombus"));
    ASSERT_EQ(hollow.size(), 201U);
    std::size_t const blank_cells = 3 * std::size_t{99};
    EXPECT_EQ(hollow[100], std::string(263, ' ') + "101" + std::string(blank_cells, ' ') + "  1" +
                               std::string(blank_cells, ' ') + "101");
    EXPECT_EQ(hollow[99].substr(hollow[99].size() - 6), "   100");
    auto const star =
        rows_after(run_program("star_rhombus", "101\n").out, prompt_of("star_rhombus"));
    ASSERT_EQ(star.size(), 201U);
    EXPECT_EQ(star[100].substr(0, 269), std::string(263, ' ') + "101  *");
    EXPECT_EQ(star[100].substr(star[100].size() - 9), " 99  *101");
}

// ---- The binary triangles -------------------------------------------------

// The lines below the answer: the heading, an empty line, then the rows.
std::vector<std::string> binary_figure(std::string const& program, int n)
{
    return decorated_model::binary_lines(program == "binary_wedge", n);
}

char const* const binaries[] = {"binary_wedge", "binary_stack"};

TEST(DecoratedBinary, WorkedExamplesAndSmallCounts)
{
    struct example {
        char const* program;
        char const* answer;
        std::vector<std::string> lines;
    };
    example const examples[] = {
        {"binary_wedge", "4\n", {heading, "", "0 ", "1 0 ", "0 1 0 ", "1 1 1 0 "}},
        {"binary_stack", "4\n", {heading, "", "1 0 1 0 ", "1 0 1 ", "1 0 ", "1 "}},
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
