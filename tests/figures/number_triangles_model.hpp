// A small model of the number triangles, built from their shapes: for a row
// count n, the exact text of every row each figure writes through a pipe,
// and the size of every row without building it (for row counts whose
// output is gigabytes). The figures' prompts and supported row counts are
// rows of the table of the figures (figure_table.hpp), which points to their
// models (figure_of).
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "figures/figure_model.hpp"
#include "figures/figure_text.hpp"

namespace number_triangles_model {

using figure_text::count;

// Each figure is its shape: row i (numbered as the figure numbers it) is an
// optional indent of width w (figure_text::indent), some single spaces,
// `cells` values from `first` stepping by `step`, each right-aligned in a
// field of the cell width (widened, never cut), and the row's end.

struct row_shape {
    bool indented;
    count indent;  // width of the indent
    count spaces;  // single spaces after the indent
    count first;   // value of the first cell
    int step;      // +1 or -1 from one cell to the next
    count cells;
};

class figure final : public figure_text::figure_model {
public:
    constexpr figure(char const* program, bool counts_up, int cell_width, char const* row_end,
                     row_shape (*row)(count n, count i))
        : program(program), counts_up(counts_up), cell_width(cell_width), row_end(row_end), row(row)
    {
    }
    [[nodiscard]] std::string text(count n) const override;
    [[nodiscard]] count bytes(count n) const override;

    char const* program;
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
    {"rising_ramp", true, 3, "\n", [](count, count i) { return indented(40 - 3 * i, i, +1, i); }},
    {"tail_ramp", true, 3, "\n",
     [](count n, count i) { return indented(40 - 3 * (n - i), i, +1, n - i + 1); }},
    {"countdown_ramp", true, 0, "\n", [](count, count i) { return indented(40 - i, i, -1, i); }},
    {"wrapped_ramp", true, 3, "", [](count, count i) { return indented(80 - 3 * i, 1, +1, i); }},
    {"digit_ramp", false, 0, "\n",
     [](count n, count i) { return row_shape{true, 40, i - 1, i, +1, n - i + 1}; }},
    // Rows 1 to i - 1 hold n, n - 1, ..., n - i + 2 values; row i goes on after them.
    {"counting_funnel", true, 3, "\n",
     [](count n, count i) {
         return indented(3 * i - 1, 1 + (i - 1) * (n + 1) - (i - 1) * i / 2, +1, n - i + 1);
     }},
    {"growing_stack", true, 3, "\n", [](count, count i) { return flush(1, +1, i); }},
    {"compact_stack", false, 0, "\n", [](count, count i) { return flush(1, +1, i); }},
    {"shrinking_stack", true, 2, "\n", [](count n, count i) { return flush(1, +1, n - i + 1); }},
    {"descending_stack", true, 2, "\n", [](count n, count i) { return flush(n, -1, i); }},
    {"falling_stack", true, 2, "\n", [](count n, count i) { return flush(n, -1, n - i + 1); }},
    {"tail_stack", true, 3, "\n", [](count n, count i) { return flush(i, +1, n - i + 1); }},
    {"countdown_stack", false, 3, "\n", [](count, count i) { return flush(i, -1, i); }},
    {"countdown_rows", true, 5, "\n\n",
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

inline count indent_spaces(count width) { return figure_text::indent_width(width); }

inline std::string render_row(figure const& f, count n, count r)
{
    row_shape const shape = f.row(n, row_number(f, n, r));
    std::string row;
    if (shape.indented) {
        row += figure_text::indent(shape.indent);
    }
    row.append(static_cast<std::size_t>(shape.spaces), ' ');
    for (count c = 0; c < shape.cells; ++c) {
        row += figure_text::field(shape.first + c * shape.step, f.cell_width);
    }
    return row + f.row_end;
}

// The rows for n, as written to a pipe after the prompt.
inline std::string render_rows(figure const& f, count n)
{
    std::string text;
    for (count r = 1; r <= n; ++r) {
        text += render_row(f, n, r);
    }
    return text;
}

// Columns the cells lo, lo + 1, ..., hi (0 <= lo <= hi) take in a field of
// `width`.
inline count cells_columns(count lo, count hi, int width)
{
    return figure_text::cells(lo, hi, width);
}

inline count row_size(figure const& f, count n, count r)
{
    row_shape const shape = f.row(n, row_number(f, n, r));
    count const last = shape.first + (shape.cells - 1) * shape.step;
    return (shape.indented ? indent_spaces(shape.indent) : 0) + shape.spaces +
           cells_columns(std::min(shape.first, last), std::max(shape.first, last), f.cell_width) +
           static_cast<count>(std::string_view(f.row_end).size());
}

// The size of all rows for n.
inline count rows_size(figure const& f, count n)
{
    count total = 0;
    for (count r = 1; r <= n; ++r) {
        total += row_size(f, n, r);
    }
    return total;
}

inline std::string figure::text(count n) const { return render_rows(*this, n); }
inline count figure::bytes(count n) const { return rows_size(*this, n); }

}  // namespace number_triangles_model
