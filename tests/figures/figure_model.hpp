// What every family's model gives of one of its figures, the same for all:
// the text the program writes through a pipe after its prompt for a row
// count n, and its size, worked out row by row with 64-bit arithmetic and
// without writing any text, so that counts of gigabytes can be checked in
// milliseconds. The table of the figures (figure_table.hpp) points each of
// its rows to one.
#pragma once

#include <string>

#include "figures/figure_text.hpp"

namespace figure_text {

class figure_model {
public:
    [[nodiscard]] virtual std::string text(count n) const = 0;
    [[nodiscard]] virtual count bytes(count n) const = 0;

protected:
    constexpr figure_model() = default;
    constexpr figure_model(figure_model const&) = default;
    constexpr figure_model& operator=(figure_model const&) = default;
    ~figure_model() = default;
};

}  // namespace figure_text
