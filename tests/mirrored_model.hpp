// The mirrored number row of half-width m, built from its definition for the
// tests: an indent of max(1, |40 - 3m|) blanks, then the values m, ..., 2, 1,
// 2, ..., m, each right-aligned in three columns (wider values widen it).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

namespace testing_model {

inline std::string mirrored_row(int m)
{
    int const width = 40 - 3 * m;
    std::string row(static_cast<std::size_t>(std::max(1, std::abs(width))), ' ');
    for (int k = 1; k <= 2 * m - 1; ++k) {
        int const v = k <= m ? m - k + 1 : k - m + 1;
        std::string const digits = std::to_string(v);
        row += std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits;
    }
    return row;
}

}  // namespace testing_model
