// The frame's side of frame.hpp: what a figure's main hands over, and the
// frame's steps around it.
#pragma once

#include <optional>
#include <variant>

#include "frame/console.hpp"
#include "frame/program/command_line.hpp"

namespace frame::detail {

// Where the figure goes, one value that knows its kind: the terminal's
// screen, or the buffer of a file or pipe.
using output = std::variant<terminal_console*, stream_state*>;

using figure_function = void (*)(void* figure, output const& where, int n);

// A program: its prompt (none for a program that asks nothing, and then
// reads nothing either) and its figure, which `draw` runs.
struct program {
    std::optional<format<>> prompt;
    void* figure;
    figure_function draw;
};

// Steps 1 to 6 for the program, or what its command line asks for instead.
int run(invocation const& given, program const& the_program);

// Runs the figure's loops on the console that fits where the output goes.
// The stream console is made here, in the function that runs the loops, so
// that its cursor can live in a register.
template <class Figure, class... N>
void draw_on(output const& where, Figure&& figure, N... n)
{
    if (terminal_console* const* screen = std::get_if<terminal_console*>(&where)) {
        figure(**screen, n...);
    } else {
        stream_console out(*std::get<stream_state*>(where));
        figure(out, n...);
    }
}

}  // namespace frame::detail
