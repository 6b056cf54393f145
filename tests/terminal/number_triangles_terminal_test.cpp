// The number triangles on a real 80x25 terminal: rows that stand on their
// screen lines only through the wrap at column 80, rows of exactly 80
// columns, rows wider than the screen, and the scrolling past line 25.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/number_triangles_model.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"

namespace {

using testing_support::terminal;
using testing_support::trimmed;
using lines = std::vector<std::string>;

constexpr std::size_t screen_lines = 25;

// Blanks at the ends of lines and empty lines at the bottom are not told
// apart from an untouched screen.
lines without_trailing_blanks(lines shown)
{
    for (auto& line : shown) {
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
    }
    while (!shown.empty() && shown.back().empty()) {
        shown.pop_back();
    }
    return shown;
}

// What the 80x25 screen shows after `text` is written from its top-left
// corner: a character in column 80 moves the cursor to the next line, "\n"
// does too, and once the cursor passes the last line the screen scrolls.
lines screen_after(std::string const& text)
{
    lines all = testing_support::lines_on_screen(text);
    if (all.size() > screen_lines) {
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(screen_lines));
    }
    return without_trailing_blanks(all);
}

std::string spaces(std::size_t width) { return std::string(width, ' '); }

// Cells 1 to 24 and 1 to 26 in three columns each.
std::string const cells_to_24 =
    "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24";
std::string const cells_to_26 = cells_to_24 + " 25 26";

struct screen_case {
    char const* program;
    int n;
    // Screen lines (0 is the top) as the figure describes them.
    std::vector<std::pair<std::size_t, std::string>> shown;
};

void PrintTo(screen_case const& c, std::ostream* out) { *out << c.program << " " << c.n; }

class TriangleTerminal : public testing::TestWithParam<screen_case> {};

// The screen after the prompt, the typed answer and its Enter, and the
// figure: as the model and the 80x25 screen make it, with the described
// lines in their places; the key leaves it as it is.
TEST_P(TriangleTerminal, ScreenShowsTheFigure)
{
    auto const& f = number_triangles_model::figure_of(GetParam().program);
    int const n = GetParam().n;
    terminal term(testing_support::launch{.program = f.program});

    std::string const prompt = figure_table::prompt_of(f.program);
    lines const asked = screen_after(prompt);
    ASSERT_TRUE(term.wait_for([&](lines const& s) { return without_trailing_blanks(s) == asked; }))
        << term.screen_text();
    term.type(std::to_string(n));
    term.press("Enter");

    std::string figure;
    for (number_triangles_model::count r = 1; r <= n; ++r) {
        figure += number_triangles_model::render_row(f, n, r);
    }
    lines const expected = screen_after(prompt + std::to_string(n) + "\n" + figure);
    EXPECT_TRUE(term.wait_for([&](lines const& s) {
        return without_trailing_blanks(s) == expected;
    })) << "screen:\n"
        << term.screen_text();

    lines const screen = term.screen();
    ASSERT_EQ(screen.size(), screen_lines);
    for (auto const& [index, text] : GetParam().shown) {
        EXPECT_EQ(screen[index], text) << "line " << index;
    }

    term.press("x");
    EXPECT_EQ(trimmed(term.wait_for_file("status")), "0");
    EXPECT_EQ(term.screen(), screen);
}

std::string case_name(testing::TestParamInfo<screen_case> const& info)
{
    return std::string(info.param.program) + "_" + std::to_string(info.param.n);
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, TriangleTerminal,
    testing::Values(
        // Each row is 80 columns with no line break: the wrap starts the next.
        screen_case{"wrapped_ramp",
                    5,
                    {{0, "enter your no. of the rows ;- 5"},
                     {1, spaces(79) + "1"},
                     {2, spaces(76) + "1  2"},
                     {3, spaces(73) + "1  2  3"},
                     {4, spaces(70) + "1  2  3  4"},
                     {5, spaces(67) + "1  2  3  4  5"},
                     {6, ""}}},
        // 30 lines, scrolled by 5: rows 27 (82 columns) and 28 (88) run on
        // behind each other and no longer line up.
        screen_case{"wrapped_ramp",
                    28,
                    {{0, spaces(65) + "  1  2  3  4  5"},
                     {21, spaces(2) + cells_to_26},
                     {22, spaces(1) + cells_to_26},
                     {23, std::string("27") + spaces(4) + cells_to_24 + " 2"},
                     {24, "5 26 27 28"}}},
        // Row 16 is exactly 80 columns: two empty lines follow it, not one.
        screen_case{"countdown_rows",
                    16,
                    {{19,
                      "  119  118  117  116  115  114  113  112  111  110  109  108  107"
                      "  106  105"},
                     {20, ""},
                     {21,
                      "  135  134  133  132  131  130  129  128  127  126  125  124  123"
                      "  122  121  120"},
                     {22, ""},
                     {23, ""},
                     {24, ""}}},
        // Rows 27 (81 columns) and 28 (84) continue on the next screen line.
        screen_case{"growing_stack",
                    28,
                    {{19, cells_to_26},
                     {20, cells_to_26 + " 2"},
                     {21, "7"},
                     {22, cells_to_26 + " 2"},
                     {23, "7 28"},
                     {24, ""}}}),
    case_name);

}  // namespace
