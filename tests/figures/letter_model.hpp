// The letter figures as their rows are described, for the tests to compare
// with. Every row is built from its description with plain arithmetic on an
// unsigned char, so a letter code past 255 wraps to 0 by itself and each cell
// holds the low 8 bits of its code: the programs count differently (a signed
// byte in the arch, int elsewhere) and must come out the same. The figures'
// prompts and supported row counts are rows of the table of the figures
// (figure_table.hpp), which points to their models (figure_of).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "figures/figure_model.hpp"
#include "figures/figure_text.hpp"

namespace letter_model {

// max(1, |width|) spaces.
inline std::string indent(int width) { return figure_text::indent(width); }

// A three-column cell: two spaces and the letter.
inline std::string cell3(unsigned char code) { return std::string("  ") + static_cast<char>(code); }

// Row i of an arch of n rows: A up to the peak 64 + i, a gap of 6(n - i)
// spaces (none in the top row), the peak once more, and down to A.
inline std::string arch_row(int n, int i)
{
    std::string row;
    unsigned char code = 64;
    for (int k = 1; k <= i; ++k) {
        ++code;
        row += cell3(code);
    }
    if (i != n) {
        row += std::string(static_cast<std::size_t>(6 * (n - i)), ' ');
    }
    for (int k = 1; k <= i; ++k) {
        row += cell3(code);
        --code;
    }
    return row + "\n";
}

// A funnel row of i cells: 35 spaces, the codes 65 to 64 + i, an empty line.
inline std::string funnel_row(int /*n*/, int i)
{
    std::string row = indent(35);
    unsigned char code = 65;
    for (int k = 1; k <= i; ++k) {
        row += cell3(code);
        ++code;
    }
    return row + "\n\n";
}

// Step row i: 40 spaces, the codes 64 + i to 63 + 2i run together.
inline std::string steps_row(int /*n*/, int i)
{
    std::string row = indent(40);
    auto code = static_cast<unsigned char>(64 + i);
    for (int k = 1; k <= i; ++k) {
        row += static_cast<char>(code);
        ++code;
    }
    return row + "\n";
}

// Countdown row i: an indent of width 40 - 3i, the codes 64 + i down to 65.
inline std::string countdown_row(int /*n*/, int i)
{
    std::string row = indent(40 - 3 * i);
    auto code = static_cast<unsigned char>(64 + i);
    for (int k = 1; k <= i; ++k) {
        row += cell3(code);
        --code;
    }
    return row + "\n";
}

// The bytes of the same rows, line ends included, without building them:
// every cell is one character or three columns.
inline figure_text::count arch_row_bytes(int n, int i)
{
    return 6 * figure_text::count{i} + (i == n ? 0 : 6 * figure_text::count{n - i}) + 1;
}

inline figure_text::count funnel_row_bytes(int /*n*/, int i)
{
    return figure_text::indent_width(35) + 3 * figure_text::count{i} + 2;
}

inline figure_text::count steps_row_bytes(int /*n*/, int i)
{
    return figure_text::indent_width(40) + i + 1;
}

inline figure_text::count countdown_row_bytes(int /*n*/, int i)
{
    return figure_text::indent_width(40 - 3 * figure_text::count{i}) + 3 * figure_text::count{i} +
           1;
}

// A whole figure's bytes: its rows' bytes summed, none for n <= 0.
inline std::uint64_t rows_bytes(figure_text::count (*row_bytes)(int, int), int n)
{
    figure_text::count total = 0;
    for (int i = 1; i <= n; ++i) {
        total += row_bytes(n, i);
    }
    return static_cast<std::uint64_t>(total);
}

inline std::uint64_t arch_size(int n) { return rows_bytes(arch_row_bytes, n); }
inline std::uint64_t funnel_size(int n) { return rows_bytes(funnel_row_bytes, n); }
inline std::uint64_t steps_size(int n) { return rows_bytes(steps_row_bytes, n); }
inline std::uint64_t countdown_size(int n) { return rows_bytes(countdown_row_bytes, n); }

class letter_program final : public figure_text::figure_model {
public:
    letter_program(std::string name, bool top_row_is_n, std::string (*row)(int n, int i),
                   std::uint64_t (*figure_size)(int n))
        : name(std::move(name)), top_row_is_n(top_row_is_n), row(row), figure_size(figure_size)
    {
    }
    [[nodiscard]] std::string text(figure_text::count n) const override;
    [[nodiscard]] figure_text::count bytes(figure_text::count n) const override
    {
        return static_cast<figure_text::count>(figure_size(static_cast<int>(n)));
    }

    std::string name;
    bool top_row_is_n;  // rows n, n - 1, ..., 1; else 1, 2, ..., n
    std::string (*row)(int n, int i);
    std::uint64_t (*figure_size)(int n);
};

inline letter_program const programs[] = {
    {"letter_arch", true, arch_row, arch_size},
    {"letter_arch1", true, arch_row, arch_size},
    {"letter_funnel", true, funnel_row, funnel_size},
    {"letter_steps", false, steps_row, steps_size},
    {"letter_countdown", false, countdown_row, countdown_size},
};

inline letter_program const& figure_of(std::string_view name)
{
    for (auto const& p : programs) {
        if (p.name == name) {
            return p;
        }
    }
    throw std::invalid_argument("no letter program " + std::string(name));
}

// All rows of a figure, top to bottom.
inline std::string figure(letter_program const& p, int n)
{
    std::string rows;
    for (int k = 1; k <= n; ++k) {
        rows += p.row(n, p.top_row_is_n ? n + 1 - k : k);
    }
    return rows;
}

inline std::string letter_program::text(figure_text::count n) const
{
    return figure(*this, static_cast<int>(n));
}

}  // namespace letter_model
