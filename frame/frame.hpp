// The program frame every figure runs in:
//
//   1. clear the screen;
//   2. write the prompt;
//   3. read the row count n;
//   4. draw the figure (the program's own loops, given the console and n);
//   5. wait for one key;
//   6. end, leaving the figure on the screen.
//
// A figure's main is one call:
//
//   int main()
//   {
//       return frame::run("Rows :- ", [](auto& out, int n) {
//           for (int i = 1; i <= n; ++i) { ... out.printf("%3d", i); ... }
//       });
//   }
//
// The loops are a generic lambda: the frame instantiates them once for the
// terminal and once for a file or pipe (console.hpp), and picks one when the
// program starts.
//
// n arrives as the 16-bit value the read produced, widened to int: the
// figures count in int, so that loops that would wrap around in 16 bits end.
//
// Exit status: 0 when the figure was drawn (any row count, 0 and negative
// ones too); 1 when no row count was entered (nothing is drawn) or standard
// output could not be written (the drawing stops there). Either failure is
// told in one line on standard error.
//
// The command line (command_line.hpp) comes first: with no argument the
// program runs the frame above, with a row count as its operand it only
// draws (no clear, prompt, read or key wait), and --help, --version and a
// usage error (status 2) end it before anything else happens.
#pragma once

#include <optional>
#include <variant>

#include "frame/console.hpp"

namespace frame {

namespace detail {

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
int run(program const& it);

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

}  // namespace detail

// Runs the whole program with the given prompt; `figure(out, n)` draws.
template <class Figure>
int run(format<> prompt, Figure figure)
{
    return detail::run({prompt, &figure, [](void* self, detail::output const& where, int n) {
                            detail::draw_on(where, *static_cast<Figure*>(self), n);
                        }});
}

// Runs a program that asks nothing: clear, draw `figure(out)`, wait, end.
template <class Figure>
int run(Figure figure)
{
    return detail::run({std::nullopt, &figure, [](void* self, detail::output const& where, int) {
                            detail::draw_on(where, *static_cast<Figure*>(self));
                        }});
}

// The main of `figures`: lists the figure programs, one a line, each with
// its summary (catalogue.hpp). It takes --help and --version.
int list_figures();

}  // namespace frame
