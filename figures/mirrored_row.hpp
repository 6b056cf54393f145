// The mirrored row of half-width m, centred on column 40: an indent of width
// 40 - 3m, then 2m - 1 cells for the values m, m - 1, ..., 2, 1, 2, ..., m.
//
// `j` walks m, m - 1, ..., 2, 1, -2, -3, ..., -m: its absolute value is the
// cell's value, and it equals 1 only in the centre cell. The row is walked
// here once for every mirrored figure; each program says only how a cell
// shows its `j`.
#pragma once

#include "frame/console.hpp"

namespace figures {

template <class Console, class Cell>
[[gnu::always_inline]] inline void mirrored_row(Console& out, int m, Cell cell)
{
    out.printf("%*s", 40 - 3 * m, " ");
    int j = m;
    for (int k = 1; k <= 2 * m - 1; ++k) {
        cell(j);
        if (j == 1) {
            j = -1;
        }
        --j;
    }
    out.printf("\n");
}

}  // namespace figures
