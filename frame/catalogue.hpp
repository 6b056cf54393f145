// The figure programs and what each one draws: one line per program in
// frame/catalogue.txt, in the order of the README's gallery, which the
// site's build reads too (web/CMakeLists.txt). `figures` lists them, each
// program's --help shows its own, the build writes each into the NAME line
// of the program's own short manual page (tools/man_pages.cpp), and the
// table of figures(6) repeats them (its test compares the two).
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

// The rows of frame/catalogue.txt, as the configure writes them
// (cmake/catalogue.cmake).
inline constexpr figure_program catalogue[] = {
#include "frame/catalogue_rows.inc"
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
