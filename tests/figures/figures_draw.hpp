// What the programs draw when run through pipes, and what `figures --draw`
// should write from it, for the tests of the listing program on a pipe and
// on a terminal.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"

namespace figures_draw {

inline testing_support::run_result run_with(std::string const& program,
                                            std::vector<std::string> const& args,
                                            std::string input = "")
{
    testing_support::run_options options;
    options.arguments = args;
    options.input = std::move(input);
    options.timeout_seconds = 60;
    return testing_support::run_program(program, options);
}

// The figure programs in the order `figures` lists them.
inline std::vector<std::string> listed_programs()
{
    std::vector<std::string> names;
    std::istringstream lines(run_with(testing_support::listing_program, {}).out);
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line.substr(0, line.find(' ')));
    }
    return names;
}

// What the program draws for `rows` given as its operand; for the figure
// that asks nothing, what its piped run draws (its input ends at once, and
// so does its key wait).
inline std::string drawn_by(std::string const& program, int rows)
{
    auto const result = figure_table::asks_rows(program) ? run_with(program, {std::to_string(rows)})
                                                         : run_with(program, {});
    EXPECT_EQ(result.exit_code, 0) << program << " " << rows << ": " << result.err;
    return result.out;
}

// What `figures --draw` should write for `rows`, from the programs' own
// outputs: each under its name, an empty line before every name but the
// first, a line break after a last row that has none. On the screen a last
// row that ends in column 80 has had its line break from the wrap.
inline std::string every_figure(int rows, bool on_screen = false)
{
    std::string all;
    for (std::string const& program : listed_programs()) {
        if (!all.empty()) {
            all += "\n";
        }
        std::string const figure = drawn_by(program, rows);
        all += program;
        all += "\n";
        all += figure;
        std::size_t const last_row = figure.size() - (figure.rfind('\n') + 1);
        if (!figure.empty() && figure.back() != '\n' && !(on_screen && last_row % 80 == 0)) {
            all += "\n";
        }
    }
    return all;
}

}  // namespace figures_draw
