// The main of `figures`: the list of the figure programs (catalogue.hpp),
// and `figures --draw=ROWS`, which runs each of them (docs/design.md, "What
// shows a figure before it is run").
#pragma once

#include "frame/program/command_line.hpp"

namespace frame::detail {

int list_figures(invocation const& given);

}  // namespace frame::detail
