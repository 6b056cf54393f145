// How the figures' text is made, as the test models build it: the indent
// rule, numbers right-aligned in fields, and the sizes of runs of such fields
// worked out without building any text (for figures of gigabytes). Every
// model of a figure and every byte count uses these, so each rule is written
// here once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace figure_text {

using count = std::int64_t;

// The length of v in decimal, with its sign.
inline count decimal_length(count v)
{
    count length = v < 0 ? 2 : 1;
    for (count rest = v < 0 ? -v : v; rest >= 10; rest /= 10) {
        ++length;
    }
    return length;
}

// An indent of width w is max(1, |w|) spaces: a width of 0 or 1 still
// writes one, and a negative width writes |w|.
inline count indent_width(count w) { return std::max<count>(1, w < 0 ? -w : w); }

inline std::string indent(count w)
{
    return std::string(static_cast<std::size_t>(indent_width(w)), ' ');
}

// v right-aligned in a field of `width` columns, which a longer value widens.
inline std::string field(count v, count width)
{
    std::string const digits = std::to_string(v);
    auto const columns = static_cast<std::size_t>(std::max<count>(width, 0));
    return std::string(digits.size() < columns ? columns - digits.size() : 0, ' ') + digits;
}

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

}  // namespace figure_text
