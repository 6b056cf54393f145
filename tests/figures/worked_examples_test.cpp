// Every figure for 4 rows, as its program writes it through a pipe after
// the prompt: a worked example to read, byte for byte, and the fixed point
// that both the program and the figure table's rows model must meet (the
// table's own test only compares the two). The rows stand as on the screen,
// one line each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "figures/figure_table.hpp"
#include "support/process.hpp"

namespace {

using figure_table::prompt_of;
using testing_support::run_program;

// wrapped_ramp writes no line feeds: its rows of 80 columns follow one
// another, and the screen wraps them.
constexpr bool no_line_feeds = false;

// One figure's expected output for a row count of 4, without the prompt, which the test puts in
// front itself. The entries are plain aggregates, so one that gives just a name and its rows takes
// the default for the last field.
struct worked_example {
    // Used twice: compared with the figure table's entry at the same index, and passed to
    // run_program as the program to start.
    char const* program;
    // In the raw strings the text starts right after the opening parenthesis, so the first row
    // shares a line with the program's name and its leading spaces count, while later rows start
    // at column 0 of the source. Reindenting those lines changes the expected bytes.
    char const* rows;
    // False means that the line breaks in `rows` are there for reading and must be removed before
    // comparing.
    bool line_feeds = true;
};

// In the table's order.
worked_example const worked_examples[] = {
    {"number_rhombus", R"(                                       1
                                    2  1  2
                                 3  2  1  2  3
                              4  3  2  1  2  3  4
                                 3  2  1  2  3
                                    2  1  2
                                       1
)"},
    {"number_hourglass", R"(                              4  3  2  1  2  3  4
                                 3  2  1  2  3
                                    2  1  2
                                       1
                                    2  1  2
                                 3  2  1  2  3
                              4  3  2  1  2  3  4
)"},
    {"number_funnel", R"(                              4  3  2  1  2  3  4
                                 3  2  1  2  3
                                    2  1  2
                                       1
)"},
    {"number_pyramid", R"(                                       1
                                    2  1  2
                                 3  2  1  2  3
                              4  3  2  1  2  3  4
)"},
    {"hollow_rhombus", R"(                                       1
                                    2  1  2
                                 3     1     3
                              4        1        4
                                 3     1     3
                                    2  1  2
                                       1
)"},
    {"star_rhombus", R"(                                       1
                                    *  1  *
                                 3  *  1  *  3
                              *  3  *  1  *  3  *
                                 3  *  1  *  3
                                    *  1  *
                                       1
)"},
    {"letter_arch", R"(  A  B  C  D  D  C  B  A
  A  B  C        C  B  A
  A  B              B  A
  A                    A
)"},
    {"letter_arch1", R"(  A  B  C  D  D  C  B  A
  A  B  C        C  B  A
  A  B              B  A
  A                    A
)"},
    {"letter_funnel", R"(                                     A  B  C  D

                                     A  B  C

                                     A  B

                                     A

)"},
    {"letter_steps", R"(                                        A
                                        BC
                                        CDE
                                        DEFG
)"},
    {"letter_countdown", R"(                                       A
                                    B  A
                                 C  B  A
                              D  C  B  A
)"},
    {"rising_ramp", R"(                                       1
                                    2  3
                                 3  4  5
                              4  5  6  7
)"},
    {"tail_ramp", R"(                                 1  2  3  4
                                    2  3  4
                                       3  4
                                          4
)"},
    {"countdown_ramp", R"(                                       1
                                      21
                                     321
                                    4321
)"},
    {"wrapped_ramp",
     R"(                                                                               1
                                                                            1  2
                                                                         1  2  3
                                                                      1  2  3  4
)",
     no_line_feeds},
    {"digit_ramp", R"(                                           4
                                          34
                                         234
                                        1234
)"},
    {"counting_funnel", R"(    1  2  3  4
       5  6  7
          8  9
            10
)"},
    {"growing_stack", R"(  1
  1  2
  1  2  3
  1  2  3  4
)"},
    {"compact_stack", R"(1234
123
12
1
)"},
    {"shrinking_stack", R"( 1 2 3 4
 1 2 3
 1 2
 1
)"},
    {"descending_stack", R"( 4
 4 3
 4 3 2
 4 3 2 1
)"},
    {"falling_stack", R"( 4 3 2 1
 4 3 2
 4 3
 4
)"},
    {"tail_stack", R"(  1  2  3  4
  2  3  4
  3  4
  4
)"},
    {"countdown_stack", R"(  4  3  2  1
  3  2  1
  2  1
  1
)"},
    {"countdown_rows", R"(    0

    2    1

    5    4    3

    9    8    7    6

)"},
    {"binary_wedge",
     "SECOND METHOD :- \n"
     "\n"
     "0 \n"
     "1 0 \n"
     "0 1 0 \n"
     "1 1 1 0 \n"},
    {"binary_stack",
     "SECOND METHOD :- \n"
     "\n"
     "1 0 1 0 \n"
     "1 0 1 \n"
     "1 0 \n"
     "1 \n"},
    {"starred_wedge", R"(     *
    2 *
   3 3 *
  4 4 4 *
 * 5 5 5 *
)"},
};

// Compares each literal with two independent results, the model's text and the program's output. A
// failure of just one comparison points to that side; if both fail in the same way, look at the
// literal first.
TEST(WorkedExamples, EveryFigureForFourRows)
{
    auto const& figures = figure_table::figures();
    // The loop runs to the table's size and indexes the examples with the same i, so a longer
    // table would read past the end of the array, and a shorter one would leave examples
    // unchecked. ASSERT ends the test before either happens.
    ASSERT_EQ(std::size(worked_examples), figures.size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
        auto const& example = worked_examples[i];
        auto const& f = figures[i];
        // The string_view makes this compare characters, not pointer addresses. It has to stop the
        // test: after one entry out of place, the rows would be held against another figure's.
        ASSERT_EQ(std::string_view(example.program), f.program) << "a worked example out of order";
        // A copy, because the examples are const and the erase below edits the text in place.
        std::string rows = example.rows;
        if (!example.line_feeds) {
            // Removes every line break, the last one included: the four 80-column rows of
            // wrapped_ramp become one run of 320 characters.
            std::erase(rows, '\n');
        }
        // The model's text has no prompt, so it is compared with the bare rows. EXPECT lets the
        // program still run when the model differs.
        EXPECT_EQ(f.text(4), rows) << f.program << ": the rows model";
        auto const result = run_program(example.program, "4\n");
        EXPECT_EQ(result.exit_code, 0) << f.program;
        EXPECT_EQ(result.err, "") << f.program;
        // The answer arrives through a pipe and is not echoed, so the first row follows the
        // prompt's last character directly.
        EXPECT_EQ(result.out, prompt_of(f.program) + rows) << f.program;
    }
}

}  // namespace
