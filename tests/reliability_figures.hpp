// The names the reliability tests first knew the table of the figures by:
// the table itself, its rows and its byte arithmetic are in figure_table.hpp
// and the family models it points to.
#pragma once

#include <functional>
#include <string_view>

#include "figure_table.hpp"

namespace reliability {

using figure_table::cells;
using figure_table::count;
using figure_table::figure;
using figure_table::figure_of;
using figure_table::figures;
using figure_table::values;
using testing_model::hollow_cells;
using testing_model::number_cells;
using testing_model::star_cells;

inline count digits(count v) { return figure_table::decimal_length(v); }

inline count indent(count w) { return figure_table::indent_width(w); }

inline count mirrored_row(count m, count cell_bytes)
{
    return testing_model::mirrored_row_bytes(m, cell_bytes);
}

// Half-widths 1, ..., n, ..., 1.
inline count rhombus(count n, count (*cell_bytes)(count))
{
    return testing_model::mirrored_figure_bytes(testing_model::order::rhombus, cell_bytes,
                                                static_cast<int>(n));
}

inline count rows_up(count from, count to, std::function<count(count)> const& row)
{
    count total = 0;
    for (count i = from; i <= to; ++i) {
        total += row(i);
    }
    return total;
}

}  // namespace reliability
