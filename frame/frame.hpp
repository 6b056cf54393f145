// The program frame every figure runs in:
//
//   1. clear the screen;
//   2. write the prompt;
//   3. read the row count n;
//   4. draw the figure (the program's own loops, given the console and n);
//   5. wait for one key;
//   6. end, leaving the figure on the screen.
//
// A figure's main is one call, which hands the frame its command line:
//
//   int main(int argc, char** argv)
//   {
//       return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
//           for (int i = 1; i <= n; ++i) { ... out.printf("%3d", i); ... }
//       });
//   }
//
// n is the row count the read produced, widened to int; run returns the
// exit status docs/figures.6 gives. A row count operand only draws, and
// --help, --version and a usage error end the program first
// (command_line.hpp). docs/design.md ("The frame: frame::run") has the
// reasons.
#pragma once

#include "frame/catalogue.hpp"
#include "frame/program/listing.hpp"
#include "frame/program/program.hpp"

// The name the program is built under, which its --version line gives:
// figures/CMakeLists.txt defines it for each program's own source.
#ifndef FIGURES_PROGRAM
#error "FIGURES_PROGRAM must name the program whose main includes this header"
#endif

namespace frame {

namespace detail {

// The program's command line, its name, its summary and whether its figure
// writes control codes, which the compiler looks up: the program carries its own line of the
// catalogue, not all of it.
inline invocation invoked(int argc, char** argv)
{
    static constexpr figure_program entry = row_of(FIGURES_PROGRAM).value_or(figure_program{});
    return {FIGURES_PROGRAM, entry.summary, entry.writes_control_codes, argc, argv};
}

// What a figure's main must agree with: its row in the catalogue, and that
// row's record of asking for rows, checked where main calls run.
inline constexpr std::optional<figure_program> own_row = row_of(FIGURES_PROGRAM);
inline constexpr bool has_own_row = own_row.has_value();
inline constexpr bool own_row_asks_rows = has_own_row && own_row->asks_rows;
// The same, checked only where a main calls run (a dependent name).
template <class>
inline constexpr bool checked = true;

}  // namespace detail

// Runs the whole program with the given prompt; `figure(out, n)` draws.
// argc and argv are main's.
template <class Figure>
int run(int argc, char** argv, format<> prompt, Figure figure)
{
    static_assert(detail::checked<Figure> && detail::has_own_row,
                  "no row for this figure program (FIGURES_PROGRAM) in frame/catalogue.txt: "
                  "add the line `<program> rows text <what it draws>`");
    static_assert(detail::checked<Figure> && (!detail::has_own_row || detail::own_row_asks_rows),
                  "this figure's main passes a prompt, but its row in frame/catalogue.txt "
                  "says it asks for no rows: make the row's `fixed` `rows`, or remove the prompt");
    return detail::run(detail::invoked(argc, argv),
                       {prompt, &figure, [](void* self, detail::output const& where, int n) {
                            detail::draw_on(where, *static_cast<Figure*>(self), n);
                        }});
}

// Runs a program that asks nothing: clear, draw `figure(out)`, wait, end.
template <class Figure>
int run(int argc, char** argv, Figure figure)
{
    static_assert(detail::checked<Figure> && detail::has_own_row,
                  "no row for this figure program (FIGURES_PROGRAM) in frame/catalogue.txt: "
                  "add the line `<program> fixed text <what it draws>`");
    static_assert(detail::checked<Figure> && (!detail::has_own_row || !detail::own_row_asks_rows),
                  "this figure's main passes no prompt, but its row in frame/catalogue.txt "
                  "says it asks for rows: make the row's `rows` `fixed`, or pass the prompt");
    return detail::run(detail::invoked(argc, argv),
                       {std::nullopt, &figure, [](void* self, detail::output const& where, int) {
                            detail::draw_on(where, *static_cast<Figure*>(self));
                        }});
}

// The main of `figures`: lists the figure programs, one a line, each with
// its summary (catalogue.hpp). It takes --help and --version.
inline int list_figures(int argc, char** argv)
{
    return detail::list_figures(detail::invoked(argc, argv));
}

}  // namespace frame
