// The figure programs and what each one draws: one line per program, in the
// order of the README's gallery. `figures` lists them, each program's --help
// shows its own, the build writes each into the NAME line of the program's
// own short manual page (tools/man_pages.cpp), and the table of figures(6)
// repeats them (its test compares the two).
//
// The table is for the compiler: a figure program takes its own summary
// from it while it is compiled (frame.hpp), so that only `figures` carries
// the whole table.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace frame {

struct figure_program {
    std::string_view name;
    // What the figure is, as a phrase that follows "Draw" (n is the row
    // count); short enough that the name and the summary fit on one line of
    // 80 columns.
    std::string_view summary;
    // Whether it asks for a row count (and so takes ROWS); only the fixed
    // figure does not.
    bool asks_rows = true;
    // Whether its figure of many rows writes control codes: the letter
    // figures count their letters on from A as character codes, which pass
    // 126 and 255 (its --help says so).
    bool writes_control_codes = false;
};

namespace detail {

inline constexpr figure_program catalogue[] = {
    {"number_rhombus", "a rhombus of mirrored number rows, centred on column 40"},
    {"number_hourglass", "an hourglass of mirrored number rows, centred on column 40"},
    {"number_funnel", "mirrored number rows of half-widths n down to 1"},
    {"number_pyramid", "a pyramid of mirrored number rows of half-widths 1 to n"},
    {"hollow_rhombus", "the number rhombus with only its edges and centre 1s shown"},
    {"star_rhombus", "the number rhombus with its even values as asterisks"},
    {"letter_arch", "an arch of letters, each row rising from A and falling back", true, true},
    {"letter_arch1", "the arch of letters of letter_arch, with another prompt", true, true},
    {"letter_funnel", "shrinking rows of letters from A, an empty line after each", true, true},
    {"letter_steps", "growing rows of letters, each starting one letter later", true, true},
    {"letter_countdown", "growing rows of letters counting down to A, on the right", true, true},
    {"rising_ramp", "rows i to 2i-1 for i = 1 to n, right-aligned on column 40"},
    {"tail_ramp", "rows i to n for i = 1 to n, right-aligned on column 43"},
    {"countdown_ramp", "rows i down to 1 run together, right-aligned on column 40"},
    {"wrapped_ramp", "rows 1 to i ending in column 80, parted only by the wrap"},
    {"digit_ramp", "rows i to n run together for i = n down to 1, stepping left"},
    {"counting_funnel", "rows of n down to 1 numbers counting on from 1, on the right"},
    {"growing_stack", "rows 1 to i in three-column cells for i = 1 to n"},
    {"compact_stack", "rows 1 to i run together for i = n down to 1"},
    {"shrinking_stack", "rows 1 to n-i+1 in two-column cells for i = 1 to n"},
    {"descending_stack", "rows n down to n-i+1 in two-column cells for i = 1 to n"},
    {"falling_stack", "rows n down to i in two-column cells for i = 1 to n"},
    {"tail_stack", "rows i to n in three-column cells for i = 1 to n"},
    {"countdown_stack", "rows i down to 1 in three-column cells for i = n down to 1"},
    {"countdown_rows", "0, 1, 2, ... in rows of 1 to n cells, each row counting down"},
    {"binary_wedge", "rows of 1 to n cells of 0 and 1, under a heading"},
    {"binary_stack", "rows of n down to 1 cells, 1 and 0 in turn, under a heading"},
    {"starred_wedge", "a fixed five-row triangle of numbers bordered with asterisks", false},
};

}  // namespace detail

// Every figure program, in the gallery's order.
constexpr std::span<figure_program const> figure_programs() { return detail::catalogue; }

// The row of the named program; none when no figure program has that name.
constexpr std::optional<figure_program> row_of(std::string_view program)
{
    for (auto const& p : detail::catalogue) {
        if (p.name == program) {
            return p;
        }
    }
    return std::nullopt;
}

// The summary of the named program; empty when no figure program has that
// name.
constexpr std::string_view summary_of(std::string_view program)
{
    return row_of(program).value_or(figure_program{}).summary;
}

}  // namespace frame
