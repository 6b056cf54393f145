// The figures as the tests know them: one row per program that draws a
// figure, with its prompt, its supported row counts, its family's model of
// it (its rows and their byte count, figure_model.hpp), and the row counts
// where its family's rows change (indents that turn, values that widen their
// cells, codes that pass Z, 127 and 255), at which the program is compared
// with its model. Every test takes these facts from here.
//
// Beyond the supported row counts the programs' counters are plain ints: the
// loops run as written, with no 16-bit wrap-around, and so do the models.
#pragma once

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/decorated_model.hpp"
#include "figures/figure_model.hpp"
#include "figures/figure_text.hpp"
#include "figures/letter_model.hpp"
#include "figures/mirrored_model.hpp"
#include "figures/number_triangles_model.hpp"

namespace figure_table {

using figure_text::count;

using figure_text::figure_model;

struct figure {
    std::string_view program;
    std::optional<std::string_view> prompt;  // none: the program asks nothing
    count supported_from;                    // the supported row counts
    count supported_to;
    figure_model const* model;   // its family's model of it
    std::vector<count> turns{};  // where the family's rows change

    // The figure after the prompt, and its size without building it.
    [[nodiscard]] std::string text(count n) const { return model->text(n); }
    [[nodiscard]] count bytes(count n) const { return model->bytes(n); }
};

inline std::vector<figure> const& figures()
{
    // The six figures of mirrored rows. Half-widths 13 to 15: the indent
    // turns (1, 2 and 5 spaces); 34: values reach two digits on long rows;
    // 101: a value fills its cell.
    std::vector<count> const mirrored = {2, 3, 13, 14, 34, 101};
    // The fourteen number triangles. Where indents turn (13 to 16, 26 to 28,
    // 39 to 44); where values reach two, three and four digits in their
    // cells (9 to 12, 99 to 101, 141 and 142, 1000); the last supported count
    // of the small figures and the one after it (255, 256).
    std::vector<count> const triangle = {2,  3,   5,   9,   10,  11,  12,  13,  14,
                                         16, 26,  27,  28,  39,  40,  41,  42,  43,
                                         99, 100, 101, 141, 142, 255, 256, 1000};
    // The binary triangles: rows of 40 and 41 cells of two columns fill and
    // pass the 80th column; 1000 rows of many screen lines each.
    std::vector<count> const binary = {3, 40, 41, 1000};
    // A row whose model is the one the family (its figure_of) has for the
    // program.
    auto const row = [](auto family, std::string_view program,
                        std::optional<std::string_view> prompt, count from, count to,
                        std::vector<count> turns = {}) {
        return figure{program, prompt, from, to, &family(program), std::move(turns)};
    };
    static std::vector<figure> const table = {
        row(mirrored_model::figure_of, "number_rhombus", "Rows :- ", -16383, 10936, mirrored),
        row(mirrored_model::figure_of, "number_hourglass", "Rows :- ", -32767, 10936, mirrored),
        row(mirrored_model::figure_of, "number_funnel", "enter the row number.....", -32768, 10936,
            mirrored),
        row(mirrored_model::figure_of, "number_pyramid", "Rows :- ", -32768, 10936, mirrored),
        row(mirrored_model::figure_of, "hollow_rhombus", "enter the row number....", -16383, 10936,
            mirrored),
        row(mirrored_model::figure_of, "star_rhombus", "Rows: -", -16383, 10936, mirrored),
        // The five letter figures, each with the counts where its rows reach
        // the 80th column, pass Z, pass 127 and pass 255 (codes 0 to 31
        // included).
        row(letter_model::figure_of, "letter_arch", "Rows :- ", -32768, 5462,
            {3, 13, 14, 27, 63, 64, 65, 191, 192, 193, 230}),
        row(letter_model::figure_of, "letter_arch1", "enter row number.....", -32768, 5462,
            {5, 193}),
        row(letter_model::figure_of, "letter_funnel", "enter the row numbers.", -32768, 32702,
            {3, 16, 27, 64, 191, 192, 230}),
        row(letter_model::figure_of, "letter_steps", "Enter No.of Rows:", -32768, 16352,
            {3, 13, 14, 32, 33, 40, 41, 96, 97, 130}),
        row(letter_model::figure_of, "letter_countdown", "Enter No.of Rows: ", -32768, 10936,
            {3, 13, 14, 20, 21, 27, 63, 64, 191, 192, 230}),
        row(number_triangles_model::figure_of, "rising_ramp", "Rows :- ", -32768, 10936, triangle),
        row(number_triangles_model::figure_of, "tail_ramp", "Rows :- ", -32768, 10937, triangle),
        row(number_triangles_model::figure_of, "countdown_ramp", "Rows ;- ", -32768, 32766,
            triangle),
        row(number_triangles_model::figure_of, "wrapped_ramp", "enter your no. of the rows ;- ",
            -32768, 10949, triangle),
        row(number_triangles_model::figure_of, "digit_ramp", "Enter your no. ", -32768, 32766,
            triangle),
        row(number_triangles_model::figure_of, "counting_funnel", "Enter your no. of the rows :- ",
            -32768, 255, triangle),
        row(number_triangles_model::figure_of, "growing_stack", "Enter your no. of the rows :- ",
            -32768, 32766, triangle),
        row(number_triangles_model::figure_of, "compact_stack", "Enter your no. of the rows :-",
            -32768, 32766, triangle),
        row(number_triangles_model::figure_of, "shrinking_stack", "how many rows you have ? :- ",
            -32768, 32766, triangle),
        row(number_triangles_model::figure_of, "descending_stack", "enter your number :- ", -32768,
            32766, triangle),
        row(number_triangles_model::figure_of, "falling_stack", "how many rows you have ? :- ",
            -32768, 32766, triangle),
        row(number_triangles_model::figure_of, "tail_stack", "Rows :- ", -32768, 32766, triangle),
        row(number_triangles_model::figure_of, "countdown_stack", "Rows :- ", -32768, 32767,
            triangle),
        row(number_triangles_model::figure_of, "countdown_rows", "\nenter any no...\n", -32768, 255,
            triangle),
        row(decorated_model::figure_of, "binary_wedge", "enter your no. :- ", -32768, 32766,
            binary),
        row(decorated_model::figure_of, "binary_stack", "Enter No.of Rows: ", -32768, 32766,
            binary),
        // No row count is read: the same five rows whatever n, and its
        // supported range is not used.
        row(decorated_model::figure_of, "starred_wedge", std::nullopt, 0, 0),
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
