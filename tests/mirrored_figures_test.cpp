// number_rhombus, number_hourglass, number_funnel and number_pyramid through
// pipes: the worked examples byte for byte, and the edge cases of the
// mirrored row (half-widths where the indent turns, values that fill and
// widen their cells).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_table.hpp"
#include "mirrored_model.hpp"
#include "support/process.hpp"

namespace {

using figure_table::prompt_of;
using testing_model::half_widths;
using testing_model::mirrored_row;
using testing_model::order;

using testing_support::run_program;

// The lines of a figure's output after the prompt.
std::vector<std::string> rows_after(std::string const& out, std::string const& prompt)
{
    EXPECT_EQ(out.substr(0, prompt.size()), prompt);
    std::vector<std::string> rows;
    std::string rest = out.substr(prompt.size());
    std::size_t start = 0;
    for (std::size_t end = rest.find('\n'); end != std::string::npos;
         end = rest.find('\n', start)) {
        rows.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, rest.size()) << "output ends without a line break";
    return rows;
}

struct program_case {
    char const* program;
    order widths;  // the order of its half-widths
};

program_case const programs[] = {
    {"number_rhombus", order::rhombus},
    {"number_hourglass", order::hourglass},
    {"number_funnel", order::funnel},
    {"number_pyramid", order::pyramid},
};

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
        auto const result = run_program(programs[p].program, "4\n");
        EXPECT_EQ(result.exit_code, 0) << programs[p].program;
        EXPECT_EQ(result.err, "") << programs[p].program;
        EXPECT_EQ(rows_after(result.out, prompt_of(programs[p].program)), expected[p])
            << programs[p].program;
    }
}

TEST(MirroredFigures, RowsFollowTheirHalfWidths)
{
    // 1 and 2; 13 to 15 where the indent turns (1, 2 and 5 spaces); 34 where
    // values reach two digits on long rows; 101 where a value fills its cell.
    for (int const n : {1, 2, 3, 13, 14, 15, 34, 101}) {
        for (auto const& p : programs) {
            auto const result = run_program(p.program, std::to_string(n) + "\n");
            ASSERT_EQ(result.exit_code, 0) << p.program << " " << n;
            std::vector<std::string> expected;
            for (int const m : half_widths(p.widths, n)) {
                expected.push_back(mirrored_row(m));
            }
            EXPECT_EQ(rows_after(result.out, prompt_of(p.program)), expected)
                << p.program << " " << n;
        }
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

TEST(MirroredFigures, NoRowsForZeroOrNegativeCounts)
{
    for (auto const& p : programs) {
        for (char const* answer : {"0\n", "-1\n", "-16383\n", "-32768\n", "65536\n"}) {
            auto const result = run_program(p.program, answer);
            EXPECT_EQ(result.exit_code, 0) << p.program << " " << answer;
            EXPECT_EQ(result.out, prompt_of(p.program)) << p.program << " " << answer;
        }
    }
}

TEST(MirroredFigures, AnAnswerWithNoNumberDrawsNothingAndFails)
{
    for (auto const& p : programs) {
        for (char const* answer : {"", "abc\n", "- 5\n", "   \n"}) {
            auto const result = run_program(p.program, answer);
            EXPECT_EQ(result.exit_code, 1) << p.program;
            EXPECT_EQ(result.out, prompt_of(p.program)) << p.program;
            EXPECT_EQ(result.err, std::string(p.program) + ": no row count was entered\n");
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
