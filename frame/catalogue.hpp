// The figure programs and what each one draws: one line per program, in the
// order of the README's gallery. `figures` lists them, each program's --help
// shows its own, the build writes each into the NAME line of the program's
// own short manual page (tools/man_pages.cpp), and the table of figures(6)
// repeats them (its test compares the two).
#pragma once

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
};

// Every figure program, in the gallery's order.
std::span<figure_program const> figure_programs();

// The summary of the named program; empty when no figure program has that
// name.
std::string_view summary_of(std::string_view program);

}  // namespace frame
