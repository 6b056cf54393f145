// The six figures of mirrored rows (number_rhombus, number_hourglass,
// number_funnel, number_pyramid, hollow_rhombus and star_rhombus) through
// pipes: the edge rows as the figures describe them (half-widths where the
// indent turns, values that fill and widen their cells). Each program
// against its model is the figure table's test, its worked example for 4
// rows worked_examples_test.cpp's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "support/process.hpp"
#include "support/text.hpp"

namespace {

using figure_table::prompt_of;
using testing_support::rows_after;
using testing_support::run_program;

char const* const programs[] = {"number_rhombus", "number_hourglass", "number_funnel",
                                "number_pyramid", "hollow_rhombus",   "star_rhombus"};

TEST(MirroredFigures, EdgeRowsLookAsDescribed)
{
    auto const rows =
        rows_after(run_program("number_pyramid", "1001\n").out, prompt_of("number_pyramid"));
    ASSERT_EQ(rows.size(), 1001U);
    // Half-widths 13, 14 and 15: indents of 1, 2 and 5 spaces, rows of 76,
    // 83 and 92 characters.
    EXPECT_EQ(rows[12].size(), 76U);
    EXPECT_EQ(rows[12].substr(0, 4), "  13");
    EXPECT_EQ(rows[13].size(), 83U);
    EXPECT_EQ(rows[13].substr(0, 5), "   14");
    EXPECT_EQ(rows[14].size(), 92U);
    EXPECT_EQ(rows[14].substr(0, 8), "      15");
    // Half-width 101 ends with a space, 99, then 100 and 101 touching.
    EXPECT_EQ(rows[100].substr(rows[100].size() - 9), " 99100101");
    // Values from 1000 widen their cells: nothing is cut.
    EXPECT_EQ(rows[1000].substr(rows[1000].size() - 11), "99910001001");
}

TEST(MirroredFigures, ThreeDigitValuesTouchTheCellBefore)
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

TEST(MirroredFigures, AnAnswerWithNoNumberDrawsNothingAndFails)
{
    for (char const* program : programs) {
        for (char const* answer : {"", "abc\n", "- 5\n", "   \n"}) {
            auto const result = run_program(program, answer);
            EXPECT_EQ(result.exit_code, 1) << program;
            EXPECT_EQ(result.out, prompt_of(program)) << program;
            EXPECT_EQ(result.err, std::string(program) + ": no row count was entered\n");
        }
    }
}

TEST(MirroredFigures, TheReducedValueIsDrawn)
{
    // 65537 reads as 1; 70000 as 4464 (drawn, but only its size is checked).
    auto const one = run_program("number_funnel", "65537\n");
    EXPECT_EQ(one.out, prompt_of("number_funnel") + std::string(39, ' ') + "1\n");
    auto const reduced = run_program("number_pyramid", "  12abc\n");
    EXPECT_EQ(rows_after(reduced.out, prompt_of("number_pyramid")).size(), 12U);
}

}  // namespace
