// The 28 programs as the reliability tests see them: prompt, supported row
// counts, and how many bytes the figure writes through a pipe for a row count
// n. The byte counts are worked out row by row from each figure's rule (its
// rows, indent widths and cell formats), with 64-bit arithmetic and without
// writing any text, so that counts of gigabytes can be checked in
// milliseconds. Beyond the supported row counts the counters are plain ints:
// the loops run as written, with no 16-bit wrap-around.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace reliability {

using count = std::int64_t;

// The length of v in decimal, with its sign.
inline count digits(count v)
{
    count length = v < 0 ? 2 : 1;
    for (count rest = v < 0 ? -v : v; rest >= 10; rest /= 10) {
        ++length;
    }
    return length;
}

// An indent of width w: max(1, |w|) spaces.
inline count indent(count w) { return std::max<count>(1, w < 0 ? -w : w); }

enum class values { all, odd };

// Bytes written for the values first, first + 1, ..., last (none when
// first > last, all of them 0 or more), each in a field of `width`
// characters that a longer value widens. Worked out per band of equal digit
// counts, not per value.
inline count cells(count first, count last, count width, values which = values::all)
{
    count total = 0;
    count band_low = 0;
    for (count length = 1; first <= last && band_low <= last; ++length) {
        count const band_high = band_low == 0 ? 9 : band_low * 10 - 1;
        count const low = std::max(first, band_low);
        count const high = std::min(last, band_high);
        if (low <= high) {
            count const odd = (high + 1) / 2 - low / 2;
            count const number = which == values::all ? high - low + 1 : odd;
            total += number * std::max(width, length);
        }
        band_low = band_low == 0 ? 10 : band_low * 10;
    }
    return total;
}

// The mirrored row of half-width m: an indent of width 40 - 3m, 2m - 1 cells
// (the values m, ..., 2, 1, 2, ..., m) and a line break.
inline count mirrored_row(count m, count cell_bytes) { return indent(40 - 3 * m) + cell_bytes + 1; }

inline count number_cells(count m) { return cells(1, m, 3) + cells(2, m, 3); }

// Only the edge values (m) and the centre 1 as numbers, the rest blank cells
// of three spaces.
inline count hollow_cells(count m)
{
    return m == 1 ? 3 : 2 * std::max<count>(3, digits(m)) + 3 + 3 * (2 * m - 4);
}

// Odd values as numbers, even ones as two spaces and an asterisk: m / 2 even
// values on each side of the centre.
inline count star_cells(count m)
{
    return cells(1, m, 3, values::odd) + cells(2, m, 3, values::odd) + 3 * (m / 2) * 2;
}

// Half-widths 1, ..., n, ..., 1.
inline count rhombus(count n, count (*cell_bytes)(count))
{
    count total = 0;
    for (count i = 1; i <= 2 * n - 1; ++i) {
        count const m = i <= n ? i : 2 * n - i;
        total += mirrored_row(m, cell_bytes(m));
    }
    return total;
}

inline count rows_up(count from, count to, std::function<count(count)> const& row)
{
    count total = 0;
    for (count i = from; i <= to; ++i) {
        total += row(i);
    }
    return total;
}

struct figure {
    std::string_view program;
    std::optional<std::string_view> prompt;  // none: the program asks nothing
    count supported_from;                    // the supported row counts
    count supported_to;
    std::function<count(count n)> bytes;  // the figure's bytes after the prompt
};

inline std::vector<figure> const& figures()
{
    static std::vector<figure> const table = {
        {"number_rhombus", "Rows :- ", -16383, 10936,
         [](count n) { return rhombus(n, number_cells); }},
        {"number_hourglass", "Rows :- ", -32767, 10936,
         [](count n) {
             // n, ..., 2, 1, then 2, ..., n.
             auto const row = [](count m) { return mirrored_row(m, number_cells(m)); };
             return rows_up(1, n, row) + rows_up(2, n, row);
         }},
        {"number_funnel", "enter the row number.....", -32768, 10936,
         [](count n) {
             return rows_up(1, n, [](count m) { return mirrored_row(m, number_cells(m)); });
         }},
        {"number_pyramid", "Rows :- ", -32768, 10936,
         [](count n) {
             return rows_up(1, n, [](count m) { return mirrored_row(m, number_cells(m)); });
         }},
        {"hollow_rhombus", "enter the row number....", -16383, 10936,
         [](count n) { return rhombus(n, hollow_cells); }},
        {"star_rhombus", "Rows: -", -16383, 10936, [](count n) { return rhombus(n, star_cells); }},
        // Row i: 2i cells of three columns; every row but the first has a
        // gap of width 6(n - i) between its halves.
        {"letter_arch", "Rows :- ", -32768, 5462,
         [](count n) {
             return rows_up(
                 1, n, [n](count i) { return 6 * i + (i == n ? 0 : indent(6 * (n - i))) + 1; });
         }},
        {"letter_arch1", "enter row number.....", -32768, 5462,
         [](count n) {
             return rows_up(
                 1, n, [n](count i) { return 6 * i + (i == n ? 0 : indent(6 * (n - i))) + 1; });
         }},
        {"letter_funnel", "enter the row numbers.", -32768, 32702,
         [](count n) { return rows_up(1, n, [](count i) { return 35 + 3 * i + 2; }); }},
        {"letter_steps", "Enter No.of Rows:", -32768, 16352,
         [](count n) { return rows_up(1, n, [](count i) { return 40 + i + 1; }); }},
        {"letter_countdown", "Enter No.of Rows: ", -32768, 10936,
         [](count n) {
             return rows_up(1, n, [](count i) { return indent(40 - 3 * i) + 3 * i + 1; });
         }},
        {"rising_ramp", "Rows :- ", -32768, 10936,
         [](count n) {
             return rows_up(
                 1, n, [](count i) { return indent(40 - 3 * i) + cells(i, 2 * i - 1, 3) + 1; });
         }},
        {"tail_ramp", "Rows :- ", -32768, 10937,
         [](count n) {
             return rows_up(1, n,
                            [n](count i) { return indent(40 - 3 * (n - i)) + cells(i, n, 3) + 1; });
         }},
        {"countdown_ramp", "Rows ;- ", -32768, 32766,
         [](count n) {
             return rows_up(1, n, [](count i) { return indent(40 - i) + cells(1, i, 1) + 1; });
         }},
        // No line breaks at all.
        {"wrapped_ramp", "enter your no. of the rows ;- ", -32768, 10949,
         [](count n) {
             return rows_up(1, n, [](count i) { return indent(80 - 3 * i) + cells(1, i, 3); });
         }},
        // Forty spaces, then i - 1 more, then the values i to n run together.
        {"digit_ramp", "Enter your no. ", -32768, 32766,
         [](count n) {
             return rows_up(1, n, [n](count i) { return 40 + (i - 1) + cells(i, n, 1) + 1; });
         }},
        // n - i + 1 cells in row i, numbered on from where the row above ended.
        {"counting_funnel", "Enter your no. of the rows :- ", -32768, 255,
         [](count n) {
             return rows_up(1, n, [n](count i) {
                 count const first = (i - 1) * n - (i - 1) * (i - 2) / 2 + 1;
                 return indent(3 * i - 1) + cells(first, first + n - i, 3) + 1;
             });
         }},
        {"growing_stack", "Enter your no. of the rows :- ", -32768, 32766,
         [](count n) { return rows_up(1, n, [](count i) { return cells(1, i, 3) + 1; }); }},
        {"compact_stack", "Enter your no. of the rows :-", -32768, 32766,
         [](count n) { return rows_up(1, n, [](count i) { return cells(1, i, 1) + 1; }); }},
        {"shrinking_stack", "how many rows you have ? :- ", -32768, 32766,
         [](count n) {
             return rows_up(1, n, [n](count i) { return cells(1, n - i + 1, 2) + 1; });
         }},
        {"descending_stack", "enter your number :- ", -32768, 32766,
         [](count n) {
             return rows_up(1, n, [n](count i) { return cells(n - i + 1, n, 2) + 1; });
         }},
        {"falling_stack", "how many rows you have ? :- ", -32768, 32766,
         [](count n) { return rows_up(1, n, [n](count i) { return cells(i, n, 2) + 1; }); }},
        {"tail_stack", "Rows :- ", -32768, 32766,
         [](count n) { return rows_up(1, n, [n](count i) { return cells(i, n, 3) + 1; }); }},
        {"countdown_stack", "Rows :- ", -32768, 32767,
         [](count n) { return rows_up(1, n, [](count i) { return cells(1, i, 3) + 1; }); }},
        // Row i: the values i(i + 1)/2 - 1 down to i(i - 1)/2, and "\n\n".
        {"countdown_rows", "\nenter any no...\n", -32768, 255,
         [](count n) {
             return rows_up(
                 1, n, [](count i) { return cells(i * (i - 1) / 2, i * (i + 1) / 2 - 1, 5) + 2; });
         }},
        // The heading "SECOND METHOD :- \n\n", then rows of i two-character cells.
        {"binary_wedge", "enter your no. :- ", -32768, 32766,
         [](count n) { return 19 + rows_up(1, n, [](count i) { return 2 * i + 1; }); }},
        {"binary_stack", "Enter No.of Rows: ", -32768, 32766,
         [](count n) { return 19 + rows_up(1, n, [](count i) { return 2 * i + 1; }); }},
        // Five fixed rows of 5 + i characters. No row count is read: its
        // supported range is not used.
        {"starred_wedge", std::nullopt, 0, 0,
         [](count) { return rows_up(1, 5, [](count i) { return 5 + i + 1; }); }},
    };
    return table;
}

// Test names and messages show a figure by its program's name.
inline void PrintTo(figure const& f, std::ostream* out) { *out << f.program; }

inline figure const& figure_of(std::string_view program)
{
    for (auto const& f : figures()) {
        if (f.program == program) {
            return f;
        }
    }
    throw std::invalid_argument(std::string(program));
}

}  // namespace reliability
