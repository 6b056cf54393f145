// hollow_rhombus and star_rhombus, binary_wedge and binary_stack, and
// starred_wedge: the worked examples byte for byte through pipes, rows built
// by a small model of each figure, and the screen a real terminal shows
// where rows fill or pass the 80th column and where the screen is cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decorated_model.hpp"
#include "figure_table.hpp"
#include "mirrored_model.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"

namespace {

using decorated_model::heading;
using figure_table::prompt_of;
using testing_support::run_program;

// The lines written after `prefix`; every line must end in a line break.
std::vector<std::string> lines_after(std::string const& out, std::string const& prefix)
{
    EXPECT_EQ(out.substr(0, prefix.size()), prefix);
    std::vector<std::string> lines;
    std::string const rest = out.substr(prefix.size() < out.size() ? prefix.size() : out.size());
    std::size_t start = 0;
    for (std::size_t end = rest.find('\n'); end != std::string::npos;
         end = rest.find('\n', start)) {
        lines.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, rest.size()) << "output ends without a line break";
    return lines;
}

// Compares line by line and names the first line that differs.
testing::AssertionResult same_lines(std::vector<std::string> const& actual,
                                    std::vector<std::string> const& expected)
{
    for (std::size_t r = 0; r < actual.size() && r < expected.size(); ++r) {
        if (actual[r] != expected[r]) {
            return testing::AssertionFailure() << "line " << r << " is\n[" << actual[r]
                                               << "]\nexpected\n[" << expected[r] << "]";
        }
    }
    if (actual.size() != expected.size()) {
        return testing::AssertionFailure()
               << actual.size() << " lines, expected " << expected.size();
    }
    return testing::AssertionSuccess();
}

// ---- The two rhombuses ----------------------------------------------------

// The rhombus for n: half-widths 1 to n and back to 1, the cells of each
// shown by the figure's rule.
std::vector<std::string> rhombus(int n, testing_model::cell_text cell)
{
    std::vector<std::string> rows;
    for (int const m : testing_model::half_widths(testing_model::order::rhombus, n)) {
        rows.push_back(testing_model::mirrored_row(m, cell));
    }
    return rows;
}

struct rhombus_program {
    char const* name;
    testing_model::cell_text rule;
};

rhombus_program const rhombuses[] = {
    {"hollow_rhombus", testing_model::hollow_cell},
    {"star_rhombus", testing_model::star_cell},
};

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
        auto const result = run_program(rhombuses[p].name, "4\n");
        EXPECT_EQ(result.exit_code, 0) << rhombuses[p].name;
        EXPECT_EQ(result.err, "") << rhombuses[p].name;
        EXPECT_TRUE(same_lines(lines_after(result.out, prompt_of(rhombuses[p].name)), expected[p]))
            << rhombuses[p].name;
    }
}

TEST(DecoratedRhombus, RowsFollowTheModel)
{
    // 1 to 3: the hollow rows gain their first blanks at half-width 3, the
    // starred rows alternate even and odd half-widths; 14 and 15: the indent
    // has turned (2 and 5 spaces) and rows pass 80 characters; 101: edge
    // values of three digits fill their cells.
    for (int const n : {1, 2, 3, 15, 101}) {
        for (auto const& p : rhombuses) {
            auto const result = run_program(p.name, std::to_string(n) + "\n");
            ASSERT_EQ(result.exit_code, 0) << p.name << " " << n;
            EXPECT_TRUE(same_lines(lines_after(result.out, prompt_of(p.name)), rhombus(n, p.rule)))
                << p.name << " " << n;
        }
    }
}

TEST(DecoratedRhombus, ThreeDigitValuesTouchTheCellBefore)
{
    // Rows 100 and 101 (half-widths 100 and 101) of the rhombus for 101.
    auto const hollow =
        lines_after(run_program("hollow_rhombus", "101\n").out, prompt_of("hollow_rhombus"));
    ASSERT_EQ(hollow.size(), 201U);
    std::size_t const blank_cells = 3 * std::size_t{99};
    EXPECT_EQ(hollow[100], std::string(263, ' ') + "101" + std::string(blank_cells, ' ') + "  1" +
                               std::string(blank_cells, ' ') + "101");
    EXPECT_EQ(hollow[99].substr(hollow[99].size() - 6), "   100");
    auto const star =
        lines_after(run_program("star_rhombus", "101\n").out, prompt_of("star_rhombus"));
    ASSERT_EQ(star.size(), 201U);
    EXPECT_EQ(star[100].substr(0, 269), std::string(263, ' ') + "101  *");
    EXPECT_EQ(star[100].substr(star[100].size() - 9), " 99  *101");
}

TEST(DecoratedRhombus, NoRowsForZeroOrNegativeCounts)
{
    for (auto const& p : rhombuses) {
        for (char const* answer : {"0\n", "-1\n", "-16383\n"}) {
            auto const result = run_program(p.name, answer);
            EXPECT_EQ(result.exit_code, 0) << p.name << " " << answer;
            EXPECT_EQ(result.out, prompt_of(p.name)) << p.name << " " << answer;
        }
    }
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

TEST(DecoratedBinary, RowsFollowTheModel)
{
    // 0 and below: the heading and the empty line only.
    for (int const n : {-32768, -1, 0, 3, 41, 1000}) {
        for (char const* program : binaries) {
            auto const result = run_program(program, std::to_string(n) + "\n");
            ASSERT_EQ(result.exit_code, 0) << program << " " << n;
            EXPECT_TRUE(
                same_lines(lines_after(result.out, prompt_of(program)), binary_figure(program, n)))
                << program << " " << n;
        }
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

// What an 80-column screen shows for lines written with "\n": each line cut
// into pieces of 80 columns; a line of a multiple of 80 characters leaves an
// empty line behind it. Trailing blanks are dropped, as the screen reads them.
std::vector<std::string> on_screen(std::vector<std::string> const& lines)
{
    std::vector<std::string> screen;
    auto const add = [&](std::string piece) {
        while (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        screen.push_back(piece);
    };
    for (auto const& line : lines) {
        for (std::size_t at = 0; at < line.size(); at += 80) {
            add(line.substr(at, 80));
        }
        if (line.size() % 80 == 0) {
            add("");
        }
    }
    return screen;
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

        std::vector<std::string> written = {prompt_of(program) + "41"};
        for (auto const& line : binary_figure(program, 41)) {
            written.push_back(line);
        }
        std::vector<std::string> expected = on_screen(written);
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
