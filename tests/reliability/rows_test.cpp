// Every program ends for every row count: the smallest 16-bit count, counts
// far below and just below zero, 0 and 1, the first count past the supported
// ones, and 32767 where that writes at most a gigabyte. Each run's output is
// counted, not kept, and must be exactly the prompt and the bytes that the
// figure's rule gives; the status must be 0 and standard error empty.
//
// The sanitizer build runs the same counts, so that a signed overflow at any
// of them, gigabytes of output included, stops the program with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "support/process.hpp"

namespace {

using figure_table::count;
using figure_table::figure;
using testing_support::run_options;
using testing_support::run_program;

// 32767 is tried besides the first count past the supported ones when it
// writes at most this much.
constexpr count cheap_output = 1'000'000'000;

std::vector<count> row_counts(figure const& f)
{
    std::set<count> counts = {-32768, -16384, -1, 0, 1};
    // The first count past the supported ones; 32767 when every count is.
    counts.insert(std::min<count>(f.supported_to + 1, 32767));
    if (f.bytes(32767) <= cheap_output) {
        counts.insert(32767);
    }
    return {counts.begin(), counts.end()};
}

TEST(ReliabilityModel, FourRowsGiveTheSizesOfTheWorkedExamples)
{
    // The byte counts of the figures drawn for 4 rows in the worked examples
    // (the rows, their line breaks, and the heading of the binary figures).
    struct example {
        std::string_view program;
        count bytes;
    };
    example const examples[] = {
        {"number_rhombus", 314}, {"number_hourglass", 323}, {"number_funnel", 182},
        {"number_pyramid", 182}, {"hollow_rhombus", 314},   {"star_rhombus", 314},
        {"letter_arch", 100},    {"letter_arch1", 100},     {"letter_funnel", 178},
        {"letter_steps", 174},   {"letter_countdown", 164}, {"rising_ramp", 164},
        {"tail_ramp", 176},      {"countdown_ramp", 164},   {"wrapped_ramp", 320},
        {"digit_ramp", 180},     {"counting_funnel", 60},   {"growing_stack", 34},
        {"compact_stack", 14},   {"shrinking_stack", 24},   {"descending_stack", 24},
        {"falling_stack", 24},   {"tail_stack", 34},        {"countdown_stack", 34},
        {"countdown_rows", 58},  {"binary_wedge", 43},      {"binary_stack", 43},
        {"starred_wedge", 45},
    };
    ASSERT_EQ(std::size(examples), figure_table::figures().size());
    for (auto const& e : examples) {
        EXPECT_EQ(figure_table::figure_of(e.program).bytes(4), e.bytes) << e.program;
    }
}

class ReliabilityRows : public testing::TestWithParam<figure> {};

TEST_P(ReliabilityRows, EveryRowCountEndsWithTheFiguresByteCount)
{
    figure const& f = GetParam();
    for (count const n : row_counts(f)) {
        count const expected = static_cast<count>(f.prompt.value_or("").size()) + f.bytes(n);
        count seen = 0;
        run_options options;
        options.input = std::to_string(n) + "\n";
        options.timeout_seconds = 280;
        options.sink = [&](std::string_view piece) { seen += static_cast<count>(piece.size()); };
        auto const result = run_program(f.program, options);
        EXPECT_EQ(result.exit_code, 0) << f.program << " " << n;
        EXPECT_EQ(result.err, "") << f.program << " " << n;
        EXPECT_EQ(seen, expected) << f.program << " " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Reliability, ReliabilityRows, testing::ValuesIn(figure_table::figures()),
                         [](testing::TestParamInfo<figure> const& info) {
                             return std::string(info.param.program);
                         });

}  // namespace
