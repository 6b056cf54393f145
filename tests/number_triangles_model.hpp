// A small model of the number triangles, built from their tables: for a row
// count n, the exact text each figure writes through a pipe, and the size of
// every row without building it (for row counts whose output is gigabytes).
#pragma once

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace triangle_model {

using count = long long;

// Each figure is its row of the table: row i (numbered as the figure
// numbers it) is an optional indent of width w (max(1, |w|) spaces), some
// single spaces, `cells` values from `first` stepping by `step`, each
// right-aligned in a field of the cell width (widened, never cut), and the
// row's end.

struct row_shape {
    bool indented;
    count indent;  // width of the indent
    count spaces;  // single spaces after the indent
    count first;   // value of the first cell
    int step;      // +1 or -1 from one cell to the next
    count cells;
};

struct figure {
    char const* program;
    char const* prompt;
    bool counts_up;  // rows i = 1, 2, ..., n from the top, or n, n - 1, ..., 1
    int cell_width;  // field of the cell format; 0 for "%d"
    char const* row_end;
    row_shape (*row)(count n, count i);
};

inline row_shape indented(count width, count first, int step, count cells)
{
    return {true, width, 0, first, step, cells};
}

inline row_shape flush(count first, int step, count cells)
{
    return {false, 0, 0, first, step, cells};
}

inline figure const figures[] = {
    {"rising_ramp", "Rows :- ", true, 3, "\n",
     [](count, count i) { return indented(40 - 3 * i, i, +1, i); }},
    {"tail_ramp", "Rows :- ", true, 3, "\n",
     [](count n, count i) { return indented(40 - 3 * (n - i), i, +1, n - i + 1); }},
    {"countdown_ramp", "Rows ;- ", true, 0, "\n",
     [](count, count i) { return indented(40 - i, i, -1, i); }},
    {"wrapped_ramp", "enter your no. of the rows ;- ", true, 3, "",
     [](count, count i) { return indented(80 - 3 * i, 1, +1, i); }},
    {"digit_ramp", "Enter your no. ", false, 0, "\n",
     [](count n, count i) { return row_shape{true, 40, i - 1, i, +1, n - i + 1}; }},
    // Rows 1 to i - 1 hold n, n - 1, ..., n - i + 2 values; row i goes on after them.
    {"counting_funnel", "Enter your no. of the rows :- ", true, 3, "\n",
     [](count n, count i) {
         return indented(3 * i - 1, 1 + (i - 1) * (n + 1) - (i - 1) * i / 2, +1, n - i + 1);
     }},
    {"growing_stack", "Enter your no. of the rows :- ", true, 3, "\n",
     [](count, count i) { return flush(1, +1, i); }},
    {"compact_stack", "Enter your no. of the rows :-", false, 0, "\n",
     [](count, count i) { return flush(1, +1, i); }},
    {"shrinking_stack", "how many rows you have ? :- ", true, 2, "\n",
     [](count n, count i) { return flush(1, +1, n - i + 1); }},
    {"descending_stack", "enter your number :- ", true, 2, "\n",
     [](count n, count i) { return flush(n, -1, i); }},
    {"falling_stack", "how many rows you have ? :- ", true, 2, "\n",
     [](count n, count i) { return flush(n, -1, n - i + 1); }},
    {"tail_stack", "Rows :- ", true, 3, "\n",
     [](count n, count i) { return flush(i, +1, n - i + 1); }},
    {"countdown_stack", "Rows :- ", false, 3, "\n", [](count, count i) { return flush(i, -1, i); }},
    {"countdown_rows", "\nenter any no...\n", true, 5, "\n\n",
     [](count, count i) { return flush(i * (i + 1) / 2 - 1, -1, i); }},
};

inline figure const& figure_of(std::string_view program)
{
    for (auto const& f : figures) {
        if (program == f.program) {
            return f;
        }
    }
    throw std::invalid_argument(std::string(program));
}

// The i of the r-th row from the top.
inline count row_number(figure const& f, count n, count r) { return f.counts_up ? r : n - r + 1; }

inline count indent_spaces(count width) { return std::max<count>(1, width < 0 ? -width : width); }

inline std::string render_row(figure const& f, count n, count r)
{
    row_shape const shape = f.row(n, row_number(f, n, r));
    std::string row;
    if (shape.indented) {
        row.append(static_cast<std::size_t>(indent_spaces(shape.indent)), ' ');
    }
    row.append(static_cast<std::size_t>(shape.spaces), ' ');
    for (count c = 0; c < shape.cells; ++c) {
        std::string const digits = std::to_string(shape.first + c * shape.step);
        auto const width = static_cast<std::size_t>(f.cell_width);
        row.append(digits.size() < width ? width - digits.size() : 0, ' ');
        row += digits;
    }
    return row + f.row_end;
}

// Prompt and figure, as written to a pipe.
inline std::string render(figure const& f, count n)
{
    std::string text = f.prompt;
    for (count r = 1; r <= n; ++r) {
        text += render_row(f, n, r);
    }
    return text;
}

// Columns the cells lo, lo + 1, ..., hi (0 <= lo <= hi) take in a field of
// `width`: counted per run of values with the same number of digits.
inline count cells_columns(count lo, count hi, int width)
{
    count total = 0;
    count band_lo = 0;
    count band_hi = 9;
    for (count digits = 1; band_lo <= hi; ++digits) {
        count const from = std::max(lo, band_lo);
        count const to = std::min(hi, band_hi);
        if (from <= to) {
            total += (to - from + 1) * std::max<count>(digits, width);
        }
        band_lo = band_hi + 1;
        band_hi = band_hi * 10 + 9;
    }
    return total;
}

inline count row_size(figure const& f, count n, count r)
{
    row_shape const shape = f.row(n, row_number(f, n, r));
    count const last = shape.first + (shape.cells - 1) * shape.step;
    return (shape.indented ? indent_spaces(shape.indent) : 0) + shape.spaces +
           cells_columns(std::min(shape.first, last), std::max(shape.first, last), f.cell_width) +
           static_cast<count>(std::strlen(f.row_end));
}

}  // namespace triangle_model
