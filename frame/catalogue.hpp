// The figure programs and what each one draws: one line per program, in the
// order of the README's gallery. `figures` lists them, each program's --help
// shows its own, and the manual page's table repeats them (its test compares
// the two).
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
};

// Every figure program, in the gallery's order.
std::span<figure_program const> figure_programs();

// The summary of the named program; empty when no figure program has that
// name.
std::string_view summary_of(std::string_view program);

}  // namespace frame
