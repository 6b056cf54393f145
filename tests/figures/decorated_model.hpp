// The binary triangles and the starred wedge, built from their rows for the
// tests. Their prompts and supported row counts are rows of the table of the
// figures (figure_table.hpp), which points to their models (figure_of).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_model.hpp"
#include "figures/figure_text.hpp"

namespace decorated_model {

using figure_text::count;

// What the binary figures write before their rows, whatever the row count.
inline std::string const heading = "SECOND METHOD :- ";

// Row i of binary_wedge: first cell 1 for even i, 0 for odd i; a last cell of
// 0 when there are two cells or more; 1 between.
inline std::string wedge_row(int i)
{
    std::string row = i % 2 == 0 ? "1 " : "0 ";
    for (int c = 2; c <= i; ++c) {
        row += c == i ? "0 " : "1 ";
    }
    return row;
}

// A row of binary_stack with i cells: 1, 0, 1, 0, ...
inline std::string stack_row(int i)
{
    std::string row;
    for (int c = 1; c <= i; ++c) {
        row += c % 2 == 1 ? "1 " : "0 ";
    }
    return row;
}

// The lines below the answer: the heading, an empty line, then the rows
// (binary_wedge: rows 1 to n; binary_stack: rows of n cells down to 1).
inline std::vector<std::string> binary_lines(bool wedge, int n)
{
    std::vector<std::string> lines = {heading, ""};
    for (int k = 1; k <= n; ++k) {
        lines.push_back(wedge ? wedge_row(k) : stack_row(n - k + 1));
    }
    return lines;
}

inline std::string binary_figure(bool wedge, int n)
{
    std::string text;
    for (auto const& line : binary_lines(wedge, n)) {
        text += line + "\n";
    }
    return text;
}

// The heading and its empty line, then a row of i two-character cells for
// every i from 1 to n.
inline count binary_bytes(count n)
{
    count total = static_cast<count>(heading.size()) + 2;
    for (count i = 1; i <= n; ++i) {
        total += 2 * i + 1;
    }
    return total;
}

// starred_wedge reads nothing and draws these five rows.
inline std::vector<std::string> const starred_wedge_rows = {
    "     *", "    2 *", "   3 3 *", "  4 4 4 *", " * 5 5 5 *",
};

inline std::string starred_wedge()
{
    std::string text;
    for (auto const& row : starred_wedge_rows) {
        text += row + "\n";
    }
    return text;
}

// Row i of the five: 5 + i characters and its line break.
inline count starred_wedge_bytes()
{
    count total = 0;
    for (count i = 1; i <= 5; ++i) {
        total += 5 + i + 1;
    }
    return total;
}

class binary_figure_model final : public figure_text::figure_model {
public:
    explicit constexpr binary_figure_model(bool wedge) : wedge_(wedge) {}
    [[nodiscard]] std::string text(count n) const override
    {
        return binary_figure(wedge_, static_cast<int>(n));
    }
    [[nodiscard]] count bytes(count n) const override { return binary_bytes(n); }

private:
    bool wedge_;
};

// The same five rows whatever n.
class starred_wedge_model final : public figure_text::figure_model {
public:
    [[nodiscard]] std::string text(count /*n*/) const override { return starred_wedge(); }
    [[nodiscard]] count bytes(count /*n*/) const override { return starred_wedge_bytes(); }
};

inline binary_figure_model const binary_wedge{true};
inline binary_figure_model const binary_stack{false};
inline starred_wedge_model const starred_wedge_figure;

inline figure_text::figure_model const& figure_of(std::string_view program)
{
    if (program == "binary_wedge") {
        return binary_wedge;
    }
    if (program == "binary_stack") {
        return binary_stack;
    }
    if (program == "starred_wedge") {
        return starred_wedge_figure;
    }
    throw std::invalid_argument(std::string(program));
}

}  // namespace decorated_model
