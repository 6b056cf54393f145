/*
 * Answers two queries on one constant table of program names and summaries: the whole table as a
 * span, or a single summary looked up by name. The table is built at compile time and never
 * changes, so calls need no set-up and no order. Neither query copies text: the views point into
 * static storage and stay valid for the whole run.
 */
#include "frame/catalogue.hpp"

namespace frame {

namespace {

// Values are matched to members by position, so a member inserted before asks_rows would shift the
// meaning of every row. Only starred_wedge gives a third value, since its loops run to a fixed 5.
constexpr figure_program programs[] = {
    {"number_rhombus", "a rhombus of mirrored number rows, centred on column 40"},
    {"number_hourglass", "an hourglass of mirrored number rows, centred on column 40"},
    {"number_funnel", "mirrored number rows of half-widths n down to 1"},
    {"number_pyramid", "a pyramid of mirrored number rows of half-widths 1 to n"},
    {"hollow_rhombus", "the number rhombus with only its edges and centre 1s shown"},
    {"star_rhombus", "the number rhombus with its even values as asterisks"},
    {"letter_arch", "an arch of letters, each row rising from A and falling back"},
    {"letter_arch1", "the arch of letters of letter_arch, with another prompt"},
    {"letter_funnel", "shrinking rows of letters from A, an empty line after each"},
    {"letter_steps", "growing rows of letters, each starting one letter later"},
    {"letter_countdown", "growing rows of letters counting down to A, on the right"},
    {"rising_ramp", "rows i to 2i-1 for i = 1 to n, right-aligned on column 40"},
    {"tail_ramp", "rows i to n for i = 1 to n, right-aligned on column 43"},
    {"countdown_ramp", "rows i down to 1 run together, right-aligned on column 40"},
    {"wrapped_ramp", "rows 1 to i ending in column 80, parted only by the wrap"},
    {"digit_ramp", "rows i to n run together for i = n down to 1, stepping left"},
    {"counting_funnel", "rows of n down to 1 numbers counting on from 1, on the right"},
    {"growing_stack", "rows 1 to i in three-column cells for i = 1 to n"},
    {"compact_stack", "rows 1 to i run together for i = n down to 1"},
    {"shrinking_stack", "rows 1 to n-i+1 in two-column cells for i = 1 to n"},
    {"descending_stack", "rows n down to n-i+1 in two-column cells for i = 1 to n"},
    {"falling_stack", "rows n down to i in two-column cells for i = 1 to n"},
    {"tail_stack", "rows i to n in three-column cells for i = 1 to n"},
    {"countdown_stack", "rows i down to 1 in three-column cells for i = n down to 1"},
    {"countdown_rows", "0, 1, 2, ... in rows of 1 to n cells, each row counting down"},
    {"binary_wedge", "rows of 1 to n cells of 0 and 1, under a heading"},
    {"binary_stack", "rows of n down to 1 cells, 1 and 0 in turn, under a heading"},
    {"starred_wedge", "a fixed five-row triangle of numbers bordered with asterisks", false},
};

}  // namespace

// The span takes its length from the array, so adding a row needs no count here.
std::span<figure_program const> figure_programs() { return programs; }

// Compares whole names, case included: "letter_arch" does not match the row "letter_arch1".
std::string_view summary_of(std::string_view program)
{
    for (auto const& p : programs) {
        if (p.name == program) {
            return p.summary;
        }
    }
    // No row has an empty summary, so an empty result can only mean an unknown name.
    return {};
}

}  // namespace frame
