// The table of the figures against the build and against the programs: one
// row for every program that draws a figure, each row's byte count equal to
// the size of the text its rows model builds, and every program writing
// exactly its prompt and that text. A figure added to the build without its
// row fails here, before any other test could miss it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "figure_table.hpp"
#include "support/process.hpp"

namespace {

using figure_table::count;
using figure_table::figure;
using testing_support::run_program;

// The programs the build makes that draw a figure, as tests/CMakeLists.txt
// hands them over (FIGURE_PROGRAMS, separated by blanks).
std::set<std::string> built_figure_programs()
{
    std::istringstream names(FIGURE_PROGRAMS);
    std::set<std::string> programs;
    for (std::string name; names >> name;) {
        programs.insert(name);
    }
    return programs;
}

TEST(FigureTable, HasOneRowForEveryFigureTheBuildMakes)
{
    std::set<std::string> in_table;
    for (auto const& f : figure_table::figures()) {
        EXPECT_TRUE(in_table.insert(std::string(f.program)).second) << f.program << " twice";
    }
    std::set<std::string> const built = built_figure_programs();
    ASSERT_FALSE(built.empty());
    std::vector<std::string> without_row;
    std::set_difference(built.begin(), built.end(), in_table.begin(), in_table.end(),
                        std::back_inserter(without_row));
    std::vector<std::string> not_built;
    std::set_difference(in_table.begin(), in_table.end(), built.begin(), built.end(),
                        std::back_inserter(not_built));
    EXPECT_EQ(without_row, std::vector<std::string>{}) << "built, but no row in the table";
    EXPECT_EQ(not_built, std::vector<std::string>{}) << "a row in the table, but not built";
}

// Small counts; where indents turn (13 to 16, 26 to 28, 39 to 44); where
// values reach two, three and four digits (9 to 12, 99 to 101, 141 and 142,
// 1000); where letter codes pass Z, 127 and 255; 0 and negative counts.
std::vector<count> const model_counts = {
    -32768, -2, -1, 0,  1,  2,  3,  4,  5,  9,  10,  11,  12,  13,  14,  15,  16,  26,  27,  28,
    39,     40, 41, 42, 43, 44, 63, 64, 97, 99, 100, 101, 141, 142, 192, 193, 255, 256, 1000};

class FigureRows : public testing::TestWithParam<figure> {};

TEST_P(FigureRows, ByteCountIsTheSizeOfTheRowsModel)
{
    figure const& f = GetParam();
    for (count const n : model_counts) {
        EXPECT_EQ(f.bytes(n), static_cast<count>(f.text(n).size())) << f.program << " " << n;
    }
}

TEST_P(FigureRows, ProgramWritesItsPromptAndTheRowsModel)
{
    figure const& f = GetParam();
    for (count const n : {count{-1}, count{0}, count{1}, count{4}, count{15}, count{44}}) {
        auto const result = run_program(f.program, std::to_string(n) + "\n");
        EXPECT_EQ(result.exit_code, 0) << f.program << " " << n;
        EXPECT_EQ(result.err, "") << f.program << " " << n;
        EXPECT_TRUE(result.out == std::string(f.prompt.value_or("")) + f.text(n))
            << f.program << " " << n << ":\n"
            << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FigureRows, testing::ValuesIn(figure_table::figures()),
                         [](testing::TestParamInfo<figure> const& info) {
                             return std::string(info.param.program);
                         });

}  // namespace
