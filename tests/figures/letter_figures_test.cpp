// letter_arch, letter_arch1, letter_funnel, letter_steps and letter_countdown
// through pipes: one and two rows, the cells where letter codes pass Z, 127
// and 255, and the largest row counts. Each program against its model is
// the figure table's test, its worked example for 4 rows
// worked_examples_test.cpp's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/letter_model.hpp"
#include "support/process.hpp"
#include "support/text.hpp"

namespace {

using figure_table::prompt_of;
using letter_model::figure_of;
using letter_model::letter_program;
using testing_support::run_program;
using testing_support::same_text;

TEST(LetterFigures, OneAndTwoRows)
{
    struct small_case {
        char const* program;
        char const* answer;
        std::string rows;
    };
    small_case const cases[] = {
        {"letter_arch", "1\n", "  A  A\n"},
        {"letter_arch", "2\n", "  A  B  B  A\n  A" + std::string(8, ' ') + "A\n"},
        {"letter_arch1", "2\n", "  A  B  B  A\n  A" + std::string(8, ' ') + "A\n"},
        {"letter_funnel", "1\n", std::string(37, ' ') + "A\n\n"},
        {"letter_funnel", "2\n",
         std::string(37, ' ') + "A  B\n\n" + std::string(37, ' ') + "A\n\n"},
        {"letter_steps", "1\n", std::string(40, ' ') + "A\n"},
        {"letter_steps", "2\n", std::string(40, ' ') + "A\n" + std::string(40, ' ') + "BC\n"},
        {"letter_countdown", "1\n", std::string(39, ' ') + "A\n"},
        {"letter_countdown", "2\n", std::string(39, ' ') + "A\n" + std::string(36, ' ') + "B  A\n"},
    };
    for (auto const& c : cases) {
        auto const result = run_program(c.program, c.answer);
        EXPECT_EQ(result.exit_code, 0) << c.program << " " << c.answer;
        EXPECT_EQ(result.out, prompt_of(c.program) + c.rows) << c.program << " " << c.answer;
    }
}

// What the figures say about single cells where the codes pass Z, 127 and
// 255, found in the output at the places the row widths give.
TEST(LetterFigures, CodesPastZAnd127And255AreTheLowEightBits)
{
    using namespace std::string_literals;
    struct boundary_case {
        char const* program;
        int n;
        bool last_row;         // else the first row
        std::size_t row_size;  // with its line end(s)
        std::string fragment;  // found in that row
    };
    boundary_case const cases[] = {
        // The 27th cell of a funnel row shows code 91, the one after Z.
        {"letter_funnel", 27, false, 35 + 3 * 27 + 2, "  Y  Z  [\n\n"},
        // Row 14 holds the codes 78 to 91.
        {"letter_steps", 14, true, 40 + 14 + 1, std::string(40, ' ') + "NOPQRSTUVWXYZ[\n"},
        // Row 97 ends with the codes 256 and 257, shown as 0 and 1.
        {"letter_steps", 97, true, 40 + 97 + 1, "\xFE\xFF\x00\x01\n"s},
        // Row 27 starts with code 91 behind an indent of 41 spaces.
        {"letter_countdown", 27, true, 41 + 3 * 27 + 1, std::string(43, ' ') + "[  Z  Y"},
        // Row 192 starts with code 256, shown as 0.
        {"letter_countdown", 192, true, 536 + 3 * 192 + 1, std::string(538, ' ') + "\x00  \xFF"s},
        // The arch row of i 64 rises from 127 to 128 and falls back.
        {"letter_arch", 64, false, 6 * 64 + 1, "  \x7F  \x80  \x80  \x7F  \x7E"},
        // The arch row of i 193 rises through 254, 255, 0 to 1 and falls back.
        {"letter_arch", 193, false, 6 * 193 + 1,
         "  \xFE  \xFF  \x00  \x01  \x01  \x00  \xFF  \xFE"s},
    };
    for (auto const& c : cases) {
        std::size_t const prompt_size = prompt_of(c.program).size();
        auto const result = run_program(c.program, std::to_string(c.n) + "\n");
        ASSERT_GE(result.out.size(), prompt_size + c.row_size) << c.program << " " << c.n;
        std::string const row = c.last_row ? result.out.substr(result.out.size() - c.row_size)
                                           : result.out.substr(prompt_size, c.row_size);
        EXPECT_NE(row.find(c.fragment), std::string::npos) << c.program << " " << c.n;
    }
}

// Keeps the first and the last bytes of a stream and counts all of them.
struct ends_of_stream {
    std::size_t keep = 0;
    std::uint64_t size = 0;
    std::string head;
    std::string tail;

    void take(std::string_view piece)
    {
        size += piece.size();
        if (head.size() < keep) {
            head += piece.substr(0, keep - head.size());
        }
        tail += piece;
        if (tail.size() > 2 * keep) {
            tail.erase(0, tail.size() - keep);
        }
    }
};

// The largest row counts whose values fit in 16 bits, and counts past them
// that go on by the same rules in int: the arch at 16384 (its gap past 32767,
// and 2n too), the steps at 16384 (2i past 32767), the countdown at 10937 (its
// indent past -32768). Output runs to 1.6 GB, so only its size and its first
// and last rows are kept.
TEST(LetterFigures, LargestRowCountsEndWithTheRightFirstAndLastRows)
{
    struct large_case {
        char const* program;
        int n;
    };
    auto const largest = [](char const* program) {
        return large_case{program, static_cast<int>(figure_table::figure_of(program).supported_to)};
    };
    large_case const cases[] = {
        largest("letter_arch"),      {"letter_arch", 16384},  largest("letter_funnel"),
        largest("letter_steps"),     {"letter_steps", 16384}, largest("letter_countdown"),
        {"letter_countdown", 10937},
    };
    for (auto const& c : cases) {
        letter_program const& p = figure_of(c.program);
        std::string const prompt = prompt_of(c.program);
        int const first = p.top_row_is_n ? c.n : 1;
        int const last = p.top_row_is_n ? 1 : c.n;
        std::string const first_row = prompt + p.row(c.n, first);
        std::string const last_row = p.row(c.n, last);
        ends_of_stream ends;
        ends.keep = std::max(first_row.size(), last_row.size());
        testing_support::run_options options;
        options.input = std::to_string(c.n) + "\n";
        options.sink = [&ends](std::string_view piece) { ends.take(piece); };
        auto const result = run_program(c.program, options);
        EXPECT_EQ(result.exit_code, 0) << c.program << " " << c.n;
        EXPECT_EQ(ends.size, prompt.size() + p.figure_size(c.n)) << c.program << " " << c.n;
        ASSERT_GE(ends.tail.size(), last_row.size()) << c.program << " " << c.n;
        EXPECT_TRUE(same_text(ends.head.substr(0, first_row.size()), first_row))
            << c.program << " " << c.n << " first row";
        EXPECT_TRUE(same_text(ends.tail.substr(ends.tail.size() - last_row.size()), last_row))
            << c.program << " " << c.n << " last row";
    }
}

}  // namespace
