// number_rhombus, number_hourglass, number_funnel and number_pyramid through
// pipes: the worked examples byte for byte, and the edge rows as the figures
// describe them (half-widths where the indent turns, values that fill and
// widen their cells). Each program against its model is the figure table's
// test.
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
                                "number_pyramid"};

TEST(MirroredFigures, WorkedExamplesForFourRows)
{
    std::string const r1 = std::string(39, ' ') + "1";
    std::string const r2 = std::string(36, ' ') + "2  1  2";
    std::string const r3 = std::string(33, ' ') + "3  2  1  2  3";
    std::string const r4 = std::string(30, ' ') + "4  3  2  1  2  3  4";
    std::vector<std::vector<std::string>> const expected = {
        {r1, r2, r3, r4, r3, r2, r1},
        {r4, r3, r2, r1, r2, r3, r4},
        {r4, r3, r2, r1},
        {r1, r2, r3, r4},
    };
    for (std::size_t p = 0; p < std::size(programs); ++p) {
        auto const result = run_program(programs[p], "4\n");
        EXPECT_EQ(result.exit_code, 0) << programs[p];
        EXPECT_EQ(result.err, "") << programs[p];
        EXPECT_EQ(rows_after(result.out, prompt_of(programs[p])), expected[p]) << programs[p];
    }
}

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
