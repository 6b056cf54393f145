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
//       return frame::run("Rows :- ", [](frame::console& out, int n) {
//           for (int i = 1; i <= n; ++i) { ... out.printf("%3d", i); ... }
//       });
//   }
//
// n arrives as the 16-bit value the read produced, widened to int: the
// figures count in int, so that loops that would wrap around in 16 bits end.
//
// Exit status: 0 when the figure was drawn (any row count, 0 and negative
// ones too); 1 when no row count was entered (nothing is drawn) or standard
// output could not be written (the drawing stops there). Either failure is
// told in one line on standard error.
#pragma once

#include "frame/console.hpp"

namespace frame {

namespace detail {

using figure_function = void (*)(void* figure, console& out, int n);

int run_prompted(format<> prompt, void* figure, figure_function draw);
int run_fixed(void* figure, figure_function draw);

}  // namespace detail

// Runs the whole program with the given prompt; `figure(out, n)` draws.
template <class Figure>
int run(format<> prompt, Figure figure)
{
    return detail::run_prompted(prompt, &figure, [](void* self, console& out, int n) {
        (*static_cast<Figure*>(self))(out, n);
    });
}

// Runs a program that asks nothing: clear, draw `figure(out)`, wait, end.
template <class Figure>
int run(Figure figure)
{
    return detail::run_fixed(
        &figure, [](void* self, console& out, int) { (*static_cast<Figure*>(self))(out); });
}

}  // namespace frame
