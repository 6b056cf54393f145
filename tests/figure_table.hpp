// The figures as the tests know them: one row per program that draws a
// figure, with its prompt, its supported row counts, its rows model (the text
// the figure writes through a pipe after the prompt, for a row count n) and
// its byte count (the same figure's size, worked out row by row with 64-bit
// arithmetic and without writing any text, so that counts of gigabytes can
// be checked in milliseconds). Every test takes these facts from here; the
// rows models themselves are the family models the rows point to.
//
// Beyond the supported row counts the programs' counters are plain ints: the
// loops run as written, with no 16-bit wrap-around, and so do the models.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "decorated_model.hpp"
#include "figure_text.hpp"
#include "letter_model.hpp"
#include "mirrored_model.hpp"
#include "number_triangles_model.hpp"

namespace figure_table {

struct figure {
    std::string_view program;
    std::optional<std::string_view> prompt;  // none: the program asks nothing
    count supported_from;                    // the supported row counts
    count supported_to;
    std::function<std::string(count n)> text;  // the figure after the prompt
    std::function<count(count n)> bytes;       // its size, without building it
};

namespace rows {

// The six figures of mirrored rows.
inline figure mirrored(std::string_view program, std::string_view prompt, count from, count to,
                       testing_model::order order, testing_model::cell_text cell,
                       count (*cell_bytes)(count))
{
    return {
        program,
        prompt,
        from,
        to,
        [=](count n) { return testing_model::mirrored_figure(order, cell, static_cast<int>(n)); },
        [=](count n) {
            return testing_model::mirrored_figure_bytes(order, cell_bytes, static_cast<int>(n));
        }};
}

// The five letter figures.
inline figure letter(std::string_view program, std::string_view prompt, count from, count to)
{
    auto const& model = letter_model::program_named(program);
    return {
        program,
        prompt,
        from,
        to,
        [&model](count n) { return letter_model::figure(model, static_cast<int>(n)); },
        [&model](count n) { return static_cast<count>(model.figure_size(static_cast<int>(n))); }};
}

// The fourteen number triangles.
inline figure triangle(std::string_view program, std::string_view prompt, count from, count to)
{
    auto const& model = triangle_model::figure_of(program);
    return {program,
            prompt,
            from,
            to,
            [&model](count n) { return triangle_model::render_rows(model, n); },
            [&model](count n) { return static_cast<count>(triangle_model::rows_size(model, n)); }};
}

}  // namespace rows

inline std::vector<figure> const& figures()
{
    using rows::letter;
    using rows::mirrored;
    using rows::triangle;
    using testing_model::order;
    static std::vector<figure> const table = {
        mirrored("number_rhombus", "Rows :- ", -16383, 10936, order::rhombus,
                 testing_model::number_cell, testing_model::number_cells),
        mirrored("number_hourglass", "Rows :- ", -32767, 10936, order::hourglass,
                 testing_model::number_cell, testing_model::number_cells),
        mirrored("number_funnel", "enter the row number.....", -32768, 10936, order::funnel,
                 testing_model::number_cell, testing_model::number_cells),
        mirrored("number_pyramid", "Rows :- ", -32768, 10936, order::pyramid,
                 testing_model::number_cell, testing_model::number_cells),
        mirrored("hollow_rhombus", "enter the row number....", -16383, 10936, order::rhombus,
                 testing_model::hollow_cell, testing_model::hollow_cells),
        mirrored("star_rhombus", "Rows: -", -16383, 10936, order::rhombus, testing_model::star_cell,
                 testing_model::star_cells),
        letter("letter_arch", "Rows :- ", -32768, 5462),
        letter("letter_arch1", "enter row number.....", -32768, 5462),
        letter("letter_funnel", "enter the row numbers.", -32768, 32702),
        letter("letter_steps", "Enter No.of Rows:", -32768, 16352),
        letter("letter_countdown", "Enter No.of Rows: ", -32768, 10936),
        triangle("rising_ramp", "Rows :- ", -32768, 10936),
        triangle("tail_ramp", "Rows :- ", -32768, 10937),
        triangle("countdown_ramp", "Rows ;- ", -32768, 32766),
        triangle("wrapped_ramp", "enter your no. of the rows ;- ", -32768, 10949),
        triangle("digit_ramp", "Enter your no. ", -32768, 32766),
        triangle("counting_funnel", "Enter your no. of the rows :- ", -32768, 255),
        triangle("growing_stack", "Enter your no. of the rows :- ", -32768, 32766),
        triangle("compact_stack", "Enter your no. of the rows :-", -32768, 32766),
        triangle("shrinking_stack", "how many rows you have ? :- ", -32768, 32766),
        triangle("descending_stack", "enter your number :- ", -32768, 32766),
        triangle("falling_stack", "how many rows you have ? :- ", -32768, 32766),
        triangle("tail_stack", "Rows :- ", -32768, 32766),
        triangle("countdown_stack", "Rows :- ", -32768, 32767),
        triangle("countdown_rows", "\nenter any no...\n", -32768, 255),
        {"binary_wedge", "enter your no. :- ", -32768, 32766,
         [](count n) { return decorated_model::binary_figure(true, static_cast<int>(n)); },
         decorated_model::binary_bytes},
        {"binary_stack", "Enter No.of Rows: ", -32768, 32766,
         [](count n) { return decorated_model::binary_figure(false, static_cast<int>(n)); },
         decorated_model::binary_bytes},
        // No row count is read: the same five rows whatever n, and its
        // supported range is not used.
        {"starred_wedge", std::nullopt, 0, 0,
         [](count) { return decorated_model::starred_wedge(); },
         [](count) { return decorated_model::starred_wedge_bytes(); }},
    };
    return table;
}

// Test names and messages show a figure by its program's name.
inline void PrintTo(figure const& f, std::ostream* out) { *out << f.program; }

inline figure const& figure_of(std::string_view program)
{
    for (auto const& f : figures()) {
        if (f.program == program) {
            return f;
        }
    }
    throw std::invalid_argument(std::string(program));
}

inline std::string prompt_of(std::string_view program)
{
    return std::string(figure_of(program).prompt.value_or(""));
}

// The prompt as the screen shows it: blanks at the end of a line are not seen.
inline std::string prompt_on_screen(std::string_view program)
{
    std::string shown = prompt_of(program);
    while (!shown.empty() && shown.back() == ' ') {
        shown.pop_back();
    }
    return shown;
}

}  // namespace figure_table
