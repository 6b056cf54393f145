// The figures as the tests know them: one row per program that draws a
// figure, with its prompt, its supported row counts, its rows model (the text
// the figure writes through a pipe after the prompt, for a row count n) and
// its byte count (the same figure's size, worked out row by row with 64-bit
// arithmetic and without writing any text, so that counts of gigabytes can
// be checked in milliseconds), and the row counts where its family's rows
// change (indents that turn, values that widen their cells, codes that pass
// Z, 127 and 255), at which the program is compared with its model. Every
// test takes these facts from here; the rows models themselves are the
// family models the rows point to.
//
// Beyond the supported row counts the programs' counters are plain ints: the
// loops run as written, with no 16-bit wrap-around, and so do the models.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/decorated_model.hpp"
#include "figures/figure_text.hpp"
#include "figures/letter_model.hpp"
#include "figures/mirrored_model.hpp"
#include "figures/number_triangles_model.hpp"

namespace figure_table {

using figure_text::count;

struct figure {
    std::string_view program;
    std::optional<std::string_view> prompt;  // none: the program asks nothing
    count supported_from;                    // the supported row counts
    count supported_to;
    std::function<std::string(count n)> text;  // the figure after the prompt
    std::function<count(count n)> bytes;       // its size, without building it
    std::vector<count> turns{};                // where the family's rows change
};

namespace rows {

// The six figures of mirrored rows. Half-widths 13 to 15: the indent turns
// (1, 2 and 5 spaces); 34: values reach two digits on long rows; 101: a
// value fills its cell.
inline figure mirrored(std::string_view program, std::string_view prompt, count from, count to,
                       mirrored_model::order order, mirrored_model::cell_text cell,
                       count (*cell_bytes)(count))
{
    return {
        program,
        prompt,
        from,
        to,
        [=](count n) { return mirrored_model::mirrored_figure(order, cell, static_cast<int>(n)); },
        [=](count n) {
            return mirrored_model::mirrored_figure_bytes(order, cell_bytes, static_cast<int>(n));
        },
        {2, 3, 13, 14, 34, 101}};
}

// The five letter figures, each with the counts where its rows reach the
// 80th column, pass Z, pass 127 and pass 255 (codes 0 to 31 included).
inline figure letter(std::string_view program, std::string_view prompt, count from, count to,
                     std::vector<count> turns)
{
    auto const& model = letter_model::program_named(program);
    return {
        program,
        prompt,
        from,
        to,
        [&model](count n) { return letter_model::figure(model, static_cast<int>(n)); },
        [&model](count n) { return static_cast<count>(model.figure_size(static_cast<int>(n))); },
        std::move(turns)};
}

// The fourteen number triangles. Where indents turn (13 to 16, 26 to 28, 39
// to 44); where values reach two, three and four digits in their cells (9 to
// 12, 99 to 101, 141 and 142, 1000); the last supported count of the small
// figures and the one after it (255, 256).
inline figure triangle(std::string_view program, std::string_view prompt, count from, count to)
{
    auto const& model = number_triangles_model::figure_of(program);
    return {program,
            prompt,
            from,
            to,
            [&model](count n) { return number_triangles_model::render_rows(model, n); },
            [&model](count n) {
                return static_cast<count>(number_triangles_model::rows_size(model, n));
            },
            {2,  3,  5,  9,  10, 11, 12,  13,  14,  16,  26,  27,  28,
             39, 40, 41, 42, 43, 99, 100, 101, 141, 142, 255, 256, 1000}};
}

}  // namespace rows

inline std::vector<figure> const& figures()
{
    using mirrored_model::order;
    using rows::letter;
    using rows::mirrored;
    using rows::triangle;
    // The binary triangles: rows of 40 and 41 cells of two columns fill and
    // pass the 80th column; 1000 rows of many screen lines each.
    std::vector<count> const binary_turns = {3, 40, 41, 1000};
    static std::vector<figure> const table = {
        mirrored("number_rhombus", "Rows :- ", -16383, 10936, order::rhombus,
                 mirrored_model::number_cell, mirrored_model::number_cells),
        mirrored("number_hourglass", "Rows :- ", -32767, 10936, order::hourglass,
                 mirrored_model::number_cell, mirrored_model::number_cells),
        mirrored("number_funnel", "enter the row number.....", -32768, 10936, order::funnel,
                 mirrored_model::number_cell, mirrored_model::number_cells),
        mirrored("number_pyramid", "Rows :- ", -32768, 10936, order::pyramid,
                 mirrored_model::number_cell, mirrored_model::number_cells),
        mirrored("hollow_rhombus", "enter the row number....", -16383, 10936, order::rhombus,
                 mirrored_model::hollow_cell, mirrored_model::hollow_cells),
        mirrored("star_rhombus", "Rows: -", -16383, 10936, order::rhombus,
                 mirrored_model::star_cell, mirrored_model::star_cells),
        letter("letter_arch", "Rows :- ", -32768, 5462,
               {3, 13, 14, 27, 63, 64, 65, 191, 192, 193, 230}),
        letter("letter_arch1", "enter row number.....", -32768, 5462, {5, 193}),
        letter("letter_funnel", "enter the row numbers.", -32768, 32702,
               {3, 16, 27, 64, 191, 192, 230}),
        letter("letter_steps", "Enter No.of Rows:", -32768, 16352,
               {3, 13, 14, 32, 33, 40, 41, 96, 97, 130}),
        letter("letter_countdown", "Enter No.of Rows: ", -32768, 10936,
               {3, 13, 14, 20, 21, 27, 63, 64, 191, 192, 230}),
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
         decorated_model::binary_bytes, binary_turns},
        {"binary_stack", "Enter No.of Rows: ", -32768, 32766,
         [](count n) { return decorated_model::binary_figure(false, static_cast<int>(n)); },
         decorated_model::binary_bytes, binary_turns},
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

// Whether the program draws a figure and asks for its row count.
inline bool asks_rows(std::string_view program)
{
    auto const& all = figures();
    return std::any_of(all.begin(), all.end(), [&](figure const& f) {
        return f.program == program && f.prompt.has_value();
    });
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
