// The number triangles (indented ramps, flush stacks, countdown rows) through
// pipes: one row, the described edge rows, and the largest row counts
// streamed and checked by size and sampled rows. Each program against its
// model is the figure table's test, its worked example for 4 rows
// worked_examples_test.cpp's.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/number_triangles_model.hpp"
#include "support/process.hpp"
#include "support/text.hpp"

namespace {

using testing_support::run_options;
using testing_support::run_program;
using testing_support::same_text;
using namespace number_triangles_model;
using figure_table::prompt_of;

// The rows of a figure's pipe output, the prompt and the row ends taken off.
// wrapped_ramp has no row ends: its rows are 80 characters up to row 26 and
// 6i - 80 from row 27 on.
std::vector<std::string> rows_of(figure const& f, std::string const& out)
{
    std::string const prompt = prompt_of(f.program);
    if (!std::string_view(f.row_end).empty()) {
        return testing_support::rows_after(out, prompt, f.row_end);
    }
    std::vector<std::string> rows;
    EXPECT_EQ(out.substr(0, prompt.size()), prompt) << f.program;
    std::string_view rest(out);
    rest.remove_prefix(std::min(rest.size(), prompt.size()));
    for (std::size_t i = 1; !rest.empty(); ++i) {
        std::size_t const size = i <= 26 ? 80 : 6 * i - 80;
        rows.emplace_back(rest.substr(0, size));
        rest.remove_prefix(std::min(size, rest.size()));
    }
    return rows;
}

std::string spaces(std::size_t width) { return std::string(width, ' '); }

// A program and the text it writes after its prompt.
struct written_rows {
    char const* program;
    char const* rows;
};

TEST(TriangleFigures, OneRowHoldsTheValueOne)
{
    written_rows const cases[] = {
        {"rising_ramp", "                                       1\n"},
        {"tail_ramp", "                                          1\n"},
        {"countdown_ramp", "                                       1\n"},
        {"wrapped_ramp",
         "                                                                               1"},
        {"digit_ramp", "                                        1\n"},
        {"counting_funnel", "    1\n"},
        {"growing_stack", "  1\n"},
        {"compact_stack", "1\n"},
        {"shrinking_stack", " 1\n"},
        {"descending_stack", " 1\n"},
        {"falling_stack", " 1\n"},
        {"tail_stack", "  1\n"},
        {"countdown_stack", "  1\n"},
        {"countdown_rows", "    0\n\n"},
    };
    for (auto const& c : cases) {
        figure const& f = figure_of(c.program);
        for (char const* answer : {"1\n", "65537\n"}) {
            auto const result = run_program(c.program, answer);
            EXPECT_EQ(result.exit_code, 0) << c.program;
            EXPECT_EQ(result.out, prompt_of(f.program) + c.rows) << c.program << " " << answer;
        }
    }
}

// Rows the figures describe in words: where indents turn, where values fill
// and widen their cells. `row` counts from the top, 1 first; a negative
// `row` counts from the bottom, -1 last.
struct edge_row {
    char const* program;
    int n;
    int row;
    std::string begins;
    std::string ends;
    std::size_t width;
};

TEST(TriangleFigures, EdgeRowsLookAsDescribed)
{
    edge_row const cases[] = {
        // rising_ramp: indent width 1 in row 13, then 3i - 40 spaces; 6i - 40 columns.
        {"rising_ramp", 21, 13, spaces(1) + " 13 14", " 24 25", 40},
        {"rising_ramp", 21, 14, spaces(2) + " 14 15", " 26 27", 44},
        {"rising_ramp", 21, 15, spaces(5) + " 15 16", " 28 29", 50},
        {"rising_ramp", 21, 20, spaces(20) + " 20", " 38 39", 80},
        {"rising_ramp", 21, 21, spaces(23) + " 21", " 40 41", 86},
        {"rising_ramp", 501, 501, spaces(1463) + "501502", "99899910001001", 1463 + 3 * 499 + 8},
        // tail_ramp with 16 rows: negative indent widths in the first two rows.
        {"tail_ramp", 16, 1, spaces(7) + "1  2", " 15 16", 53},
        {"tail_ramp", 16, 2, spaces(4) + "2  3", " 15 16", 47},
        {"tail_ramp", 16, 3, spaces(1) + "  3  4", " 15 16", 43},
        {"tail_ramp", 16, 16, spaces(40) + " 16", " 16", 43},
        // countdown_ramp: two-digit values push the row end right; the
        // indent width reaches 0 in row 40.
        {"countdown_ramp", 43, 10, spaces(30) + "10987", "321", 41},
        {"countdown_ramp", 43, 11, spaces(29) + "1110987", "321", 42},
        {"countdown_ramp", 43, 12, spaces(28) + "121110987654321", "121110987654321", 43},
        {"countdown_ramp", 43, 39, spaces(1) + "3938", "21", 1 + 9 + 2 * 30},
        {"countdown_ramp", 43, 40, spaces(1) + "4039", "21", 1 + 9 + 2 * 31},
        {"countdown_ramp", 43, 41, spaces(1) + "4140", "21", 1 + 9 + 2 * 32},
        {"countdown_ramp", 43, 42, spaces(2) + "4241", "21", 2 + 9 + 2 * 33},
        {"countdown_ramp", 43, 43, spaces(3) + "4342", "21", 80},
        // wrapped_ramp: 80 columns through row 26; from row 27 on 6i - 80.
        {"wrapped_ramp", 28, 26, spaces(2) + "  1  2", " 25 26", 80},
        {"wrapped_ramp", 28, 27, spaces(1) + "  1  2", " 26 27", 82},
        {"wrapped_ramp", 28, 28, spaces(4) + "  1  2", " 27 28", 88},
        // digit_ramp with 12 rows.
        {"digit_ramp", 12, 1, spaces(51) + "12", "12", 53},
        {"digit_ramp", 12, 2, spaces(50) + "1112", "1112", 54},
        {"digit_ramp", 12, 3, spaces(49) + "101112", "101112", 55},
        {"digit_ramp", 12, 4, spaces(48) + "9101112", "9101112", 55},
        {"digit_ramp", 12, 12, spaces(40) + "123456789101112", "123456789101112", 55},
        // counting_funnel: three-digit values touch; with 26 rows 80 columns.
        {"counting_funnel", 14, 12, spaces(35) + "100101102", "100101102", 44},
        {"counting_funnel", 14, 13, spaces(38) + "103104", "103104", 44},
        {"counting_funnel", 14, 14, spaces(41) + "105", "105", 44},
        {"counting_funnel", 14, 11, spaces(32) + " 96 97 98 99", " 99", 44},
        {"counting_funnel", 26, 1, spaces(4) + "1  2", " 25 26", 80},
        {"counting_funnel", 26, 26, spaces(77) + "351", "351", 80},
        {"counting_funnel", 45, -1, spaces(3 * 45 - 1) + "1035", "1035", 3 * 45 - 1 + 4},
        // Two-digit values fill "%2d" cells.
        {"falling_stack", 12, 1, "121110 9 8", " 2 1", 24},
        {"shrinking_stack", 12, 1, " 1 2 3", " 9101112", 24},
        {"descending_stack", 12, 1, "12", "12", 2},
        {"descending_stack", 12, 2, "1211", "1211", 4},
        {"descending_stack", 12, 3, "121110", "121110", 6},
        {"descending_stack", 12, 4, "121110 9", " 9", 8},
        {"descending_stack", 100, 1, "100", "100", 3},
        {"descending_stack", 100, 2, "10099", "10099", 5},
        {"compact_stack", 12, 1, "123456789101112", "123456789101112", 15},
        {"compact_stack", 45, 1, "123456789101112", "4445", 81},
        // Three-digit values fill "%3d" cells, four-digit ones widen them.
        {"growing_stack", 100, -1, "  1  2", " 98 99100", 300},
        {"tail_stack", 100, 1, "  1  2", " 98 99100", 300},
        {"countdown_stack", 100, 1, "100 99 98", "  2  1", 300},
        {"growing_stack", 1000, -1, "  1  2", "9989991000", 3001},
        {"growing_stack", 27, -1, "  1  2", " 26 27", 81},
        {"shrinking_stack", 41, 1, " 1 2", "394041", 82},
        // countdown_rows: two-digit values, five-digit values touching.
        {"countdown_rows", 5, 5, "   14   13   12   11   10", "   10", 25},
        {"countdown_rows", 16, 16, "  135  134", "  121  120", 80},
        {"countdown_rows", 141, 141, "1001010009100081000710006100051000410003100021000110000 9999",
         " 9871 9870", 705},
        {"countdown_rows", 142, 142, "1015210151", "1001210011", 710},
        {"countdown_rows", 255, 255, "3263932638", "3238632385", std::size_t{5} * 255},
        // Beyond the supported row counts the rows go on by the same rule.
        {"countdown_rows", 256, 256, "3289532894", "3264132640", std::size_t{5} * 256},
        {"counting_funnel", 256, 1, spaces(4) + "1  2", "255256", 2 + 3 * 9 + 3 * 90 + 3 * 157},
        {"counting_funnel", 256, 256, spaces(3 * 256 - 1) + "32896", "32896", 3 * 256 - 1 + 5},
    };
    for (auto const& c : cases) {
        figure const& f = figure_of(c.program);
        auto const result = run_program(c.program, std::to_string(c.n) + "\n");
        ASSERT_EQ(result.exit_code, 0) << c.program << " " << c.n;
        auto const rows = rows_of(f, result.out);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.n)) << c.program << " " << c.n;
        std::size_t const index =
            c.row > 0 ? static_cast<std::size_t>(c.row - 1) : rows.size() + c.row;
        std::string const& row = rows[index];
        std::string const where = std::string(c.program) + " " + std::to_string(c.n) + " row " +
                                  std::to_string(c.row) + ": " + row.substr(0, 100);
        EXPECT_TRUE(row.starts_with(c.begins)) << where;
        EXPECT_TRUE(row.ends_with(c.ends)) << where;
        EXPECT_EQ(row.size(), c.width) << where;
    }
}

// ---------------------------------------------------------------------------
// The largest row counts: gigabytes of output, streamed. The total size and
// the number of line breaks are checked against the model, and some rows
// (the first three, one in the middle, the last two) byte for byte.

struct large_case {
    char const* program;
    int n;
};

void PrintTo(large_case const& c, std::ostream* out) { *out << c.program << " " << c.n; }

class TriangleLargest : public testing::TestWithParam<large_case> {};

TEST_P(TriangleLargest, EndsWithTheModelsSizeAndRows)
{
    figure const& f = figure_of(GetParam().program);
    count const n = GetParam().n;

    struct sample {
        count row;
        count offset;
        count size;
        std::string text;
    };
    std::vector<sample> samples;
    for (count const r : {count{1}, count{2}, count{3}, n / 2, n - 1, n}) {
        if (r >= 1 && r <= n && (samples.empty() || samples.back().row < r)) {
            samples.push_back({r, 0, 0, ""});
        }
    }
    std::string const prompt = prompt_of(f.program);
    auto expected_size = static_cast<count>(prompt.size());
    auto next = samples.begin();
    for (count r = 1; r <= n; ++r) {
        count const size = row_size(f, n, r);
        if (next != samples.end() && next->row == r) {
            next->offset = expected_size;
            next->size = size;
            ++next;
        }
        expected_size += size;
    }
    std::string_view const row_end(f.row_end);
    count const expected_line_ends = std::count(prompt.begin(), prompt.end(), '\n') +
                                     n * std::count(row_end.begin(), row_end.end(), '\n');

    count seen = 0;
    count line_ends = 0;
    run_options options;
    options.input = std::to_string(n) + "\n";
    options.timeout_seconds = 280;
    options.sink = [&](std::string_view piece) {
        auto const piece_size = static_cast<count>(piece.size());
        for (auto& s : samples) {
            count const from = std::max(s.offset, seen);
            count const to = std::min(s.offset + s.size, seen + piece_size);
            if (from < to) {
                s.text.append(piece.substr(static_cast<std::size_t>(from - seen),
                                           static_cast<std::size_t>(to - from)));
            }
        }
        line_ends += std::count(piece.begin(), piece.end(), '\n');
        seen += piece_size;
    };
    auto const result = run_program(f.program, options);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(seen, expected_size);
    EXPECT_EQ(line_ends, expected_line_ends);
    for (auto const& s : samples) {
        EXPECT_TRUE(same_text(s.text, render_row(f, n, s.row))) << "row " << s.row;
    }
}

// The largest supported row count of every figure, and for three of them
// one more: the indents and values pass 16 bits, and the rows go on.
std::vector<large_case> largest_cases()
{
    std::vector<large_case> cases;
    for (auto const& f : figures) {
        cases.push_back(
            {f.program, static_cast<int>(figure_table::figure_of(f.program).supported_to)});
    }
    for (char const* program : {"rising_ramp", "tail_ramp", "wrapped_ramp"}) {
        cases.push_back(
            {program, static_cast<int>(figure_table::figure_of(program).supported_to) + 1});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Triangle, TriangleLargest, testing::ValuesIn(largest_cases()),
                         [](testing::TestParamInfo<large_case> const& info) {
                             return std::string(info.param.program) + "_" +
                                    std::to_string(info.param.n);
                         });

}  // namespace
