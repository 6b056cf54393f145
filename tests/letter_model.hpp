// The letter figures as their rows are described, for the tests to compare
// with. Every row is built from its description with plain arithmetic on an
// unsigned char, so a letter code past 255 wraps to 0 by itself and each cell
// holds the low 8 bits of its code: the programs count differently (a signed
// byte in the arch, int elsewhere) and must come out the same.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace letter_model {

// max(1, |width|) spaces.
inline std::string indent(int width)
{
    int const magnitude = width < 0 ? -width : width;
    std::string spaces(static_cast<std::size_t>(magnitude > 1 ? magnitude : 1), ' ');
    return spaces;
}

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

// Whole figures in bytes for n >= 1, summed from the row widths: every arch
// row is 6n columns; a funnel row of i cells 35 + 3i; step row i 40 + i;
// countdown row i 40 up to row 13 and 6i - 40 after (an indent of 3i - 40).
inline std::uint64_t arch_size(int n)
{
    auto const rows = static_cast<std::uint64_t>(n);
    return rows * (6 * rows + 1);
}

inline std::uint64_t funnel_size(int n)
{
    auto const rows = static_cast<std::uint64_t>(n);
    return 37 * rows + 3 * rows * (rows + 1) / 2;
}

inline std::uint64_t steps_size(int n)
{
    auto const rows = static_cast<std::uint64_t>(n);
    return 41 * rows + rows * (rows + 1) / 2;
}

inline std::uint64_t countdown_size(int n)
{
    auto const rows = static_cast<std::uint64_t>(n);
    if (rows <= 13) {
        return 41 * rows;
    }
    std::uint64_t const first_thirteen = 13 * std::uint64_t{41};  // 40 columns and "\n" each
    std::uint64_t const sum_to_thirteen = 13 * std::uint64_t{14} / 2;
    return first_thirteen + 6 * (rows * (rows + 1) / 2 - sum_to_thirteen) - 39 * (rows - 13);
}

struct letter_program {
    std::string name;
    std::string prompt;
    bool top_row_is_n;  // rows n, n - 1, ..., 1; else 1, 2, ..., n
    std::string (*row)(int n, int i);
    std::uint64_t (*figure_size)(int n);
};

inline letter_program const programs[] = {
    {"letter_arch", "Rows :- ", true, arch_row, arch_size},
    {"letter_arch1", "enter row number.....", true, arch_row, arch_size},
    {"letter_funnel", "enter the row numbers.", true, funnel_row, funnel_size},
    {"letter_steps", "Enter No.of Rows:", false, steps_row, steps_size},
    {"letter_countdown", "Enter No.of Rows: ", false, countdown_row, countdown_size},
};

inline letter_program const& program_named(std::string_view name)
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

}  // namespace letter_model
