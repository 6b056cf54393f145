// The mirrored rows, built from their definition for the tests: the row of
// half-width m is an indent of width 40 - 3m (figure_text::indent), then
// 2m - 1 cells for the values m, ..., 2, 1, 2, ..., m, each three columns
// wide (wider values widen it). The four number figures show every value;
// the hollow rhombus blanks all but the edges and the centre, the star
// rhombus shows the even values as a star. The figures differ in the order of
// their half-widths. Their prompts and supported row counts are rows of the
// table of the figures (figure_table.hpp), which points to their models
// (figure_of).
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_model.hpp"
#include "figures/figure_text.hpp"

namespace mirrored_model {

using figure_text::count;

// How the cell of value v shows in the row of half-width m (centre: the
// middle cell, value 1).
using cell_text = std::string (*)(int m, int v, bool centre);

inline std::string number_cell(int /*m*/, int v, bool /*centre*/)
{
    return figure_text::field(v, 3);
}

inline std::string hollow_cell(int m, int v, bool centre)
{
    return v == m || centre ? figure_text::field(v, 3) : "   ";
}

inline std::string star_cell(int /*m*/, int v, bool /*centre*/)
{
    return v % 2 == 1 ? figure_text::field(v, 3) : "  *";
}

// The row of half-width m, without its line break.
inline std::string mirrored_row(int m, cell_text cell)
{
    std::string row = figure_text::indent(40 - 3 * count{m});
    for (int k = 1; k <= 2 * m - 1; ++k) {
        int const v = k <= m ? m - k + 1 : k - m + 1;
        row += cell(m, v, k == m);
    }
    return row;
}

inline std::string mirrored_row(int m) { return mirrored_row(m, number_cell); }

// The bytes of the cells of the row of half-width m: every value as a number.
inline count number_cells(count m)
{
    return figure_text::cells(1, m, 3) + figure_text::cells(2, m, 3);
}

// Only the edge values (m) and the centre 1 as numbers, the rest blank cells
// of three spaces.
inline count hollow_cells(count m)
{
    return m == 1 ? 3
                  : 2 * std::max<count>(3, figure_text::decimal_length(m)) + 3 + 3 * (2 * m - 4);
}

// Odd values as numbers, even ones as two spaces and an asterisk: m / 2 even
// values on each side of the centre.
inline count star_cells(count m)
{
    using figure_text::values;
    return figure_text::cells(1, m, 3, values::odd) + figure_text::cells(2, m, 3, values::odd) +
           3 * (m / 2) * 2;
}

// The bytes of the row of half-width m whose cells take `cell_bytes`, with
// its line break.
inline count mirrored_row_bytes(count m, count cell_bytes)
{
    return figure_text::indent_width(40 - 3 * m) + cell_bytes + 1;
}

// The orders of the half-widths, top to bottom.
enum class order {
    rhombus,    // 1, ..., n, ..., 1
    hourglass,  // n, ..., 1, ..., n
    funnel,     // n, ..., 1
    pyramid,    // 1, ..., n
};

inline std::vector<int> half_widths(order o, int n)
{
    std::vector<int> widths;
    bool const from_one = o == order::rhombus || o == order::pyramid;
    for (int k = 1; k <= n; ++k) {
        widths.push_back(from_one ? k : n - k + 1);
    }
    if (o == order::rhombus) {
        for (int m = n - 1; m >= 1; --m) {
            widths.push_back(m);
        }
    } else if (o == order::hourglass) {
        for (int m = 2; m <= n; ++m) {
            widths.push_back(m);
        }
    }
    return widths;
}

// The figure for n: its rows, each with its line break.
inline std::string mirrored_figure(order o, cell_text cell, int n)
{
    std::string text;
    for (int const m : half_widths(o, n)) {
        text += mirrored_row(m, cell) + "\n";
    }
    return text;
}

inline count mirrored_figure_bytes(order o, count (*cell_bytes)(count m), int n)
{
    count total = 0;
    for (int const m : half_widths(o, n)) {
        total += mirrored_row_bytes(m, cell_bytes(m));
    }
    return total;
}

// One program's figure: its order and how its cells show.
class figure final : public figure_text::figure_model {
public:
    constexpr figure(char const* program, order o, cell_text cell, count (*cell_bytes)(count m))
        : program(program), order_(o), cell_(cell), cell_bytes_(cell_bytes)
    {
    }
    [[nodiscard]] std::string text(count n) const override
    {
        return mirrored_figure(order_, cell_, static_cast<int>(n));
    }
    [[nodiscard]] count bytes(count n) const override
    {
        return mirrored_figure_bytes(order_, cell_bytes_, static_cast<int>(n));
    }

    char const* program;

private:
    order order_;
    cell_text cell_;
    count (*cell_bytes_)(count m);
};

inline figure const figures[] = {
    {"number_rhombus", order::rhombus, number_cell, number_cells},
    {"number_hourglass", order::hourglass, number_cell, number_cells},
    {"number_funnel", order::funnel, number_cell, number_cells},
    {"number_pyramid", order::pyramid, number_cell, number_cells},
    {"hollow_rhombus", order::rhombus, hollow_cell, hollow_cells},
    {"star_rhombus", order::rhombus, star_cell, star_cells},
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

}  // namespace mirrored_model
