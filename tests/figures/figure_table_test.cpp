// The table of the figures against the catalogue, the build and the
// programs: one row for every figure of the catalogue, in its order, and for
// every program the build makes that draws a figure; each row's byte count
// equal to the size of the text its rows model builds; every program writing
// exactly its prompt and that text, at a few counts and at those where its
// family's rows change; and no rows for a count of 0 or less. A figure added
// to the build without its row fails here, before any other test could miss
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "frame/catalogue.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "support/text.hpp"

namespace {

using figure_table::count;
using figure_table::figure;
using testing_support::run_program;
using testing_support::same_text;

// The catalogue is the one list of the figure programs: the table has its
// rows in the catalogue's order, and the build makes exactly its programs.
TEST(FigureTable, ListsTheCataloguesFiguresInItsOrderAndTheBuildMakesThem)
{
    std::vector<std::string> catalogue;
    for (auto const& p : frame::figure_programs()) {
        catalogue.emplace_back(p.name);
    }
    std::vector<std::string> table;
    for (auto const& f : figure_table::figures()) {
        table.emplace_back(f.program);
    }
    EXPECT_EQ(table, catalogue) << "the table's rows differ from the catalogue's";

    std::vector<std::string> const drawing = testing_support::drawing_programs();
    std::set<std::string> const built(drawing.begin(), drawing.end());
    ASSERT_FALSE(built.empty());
    std::set<std::string> const listed(catalogue.begin(), catalogue.end());
    EXPECT_EQ(listed.size(), catalogue.size()) << "a program twice in the catalogue";
    std::vector<std::string> not_listed;
    std::set_difference(built.begin(), built.end(), listed.begin(), listed.end(),
                        std::back_inserter(not_listed));
    std::vector<std::string> not_built;
    std::set_difference(listed.begin(), listed.end(), built.begin(), built.end(),
                        std::back_inserter(not_built));
    EXPECT_EQ(not_listed, std::vector<std::string>{}) << "built, but not in the catalogue";
    EXPECT_EQ(not_built, std::vector<std::string>{}) << "in the catalogue, but not built";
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
    std::vector<count> counts = {-1, 0, 1, 4, 15, 44};
    counts.insert(counts.end(), f.turns.begin(), f.turns.end());
    for (count const n : counts) {
        auto const result = run_program(f.program, std::to_string(n) + "\n");
        EXPECT_EQ(result.exit_code, 0) << f.program << " " << n;
        EXPECT_EQ(result.err, "") << f.program << " " << n;
        EXPECT_TRUE(same_text(result.out, std::string(f.prompt.value_or("")) + f.text(n)))
            << f.program << " " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FigureRows, testing::ValuesIn(figure_table::figures()),
                         [](testing::TestParamInfo<figure> const& info) {
                             return std::string(info.param.program);
                         });

// The figures that read a row count.
std::vector<figure> asking_figures()
{
    std::vector<figure> asking;
    for (auto const& f : figure_table::figures()) {
        if (f.prompt) {
            asking.push_back(f);
        }
    }
    return asking;
}

class AskingFigureRows : public testing::TestWithParam<figure> {};

// A count of 0 or less draws no rows (the binary figures still write their
// heading): the figure for 0, whatever the count, including those the read
// reduces to 0 or less (65536 to 0, 40000 to -25536).
TEST_P(AskingFigureRows, CountsOfZeroOrLessDrawNoRows)
{
    figure const& f = GetParam();
    std::string const expected = std::string(f.prompt.value_or("")) + f.text(0);
    for (char const* answer :
         {"0\n", "-1\n", "-2\n", "-16383\n", "-32768\n", "65536\n", "40000\n"}) {
        auto const result = run_program(f.program, answer);
        EXPECT_EQ(result.exit_code, 0) << f.program << " " << answer;
        EXPECT_EQ(result.err, "") << f.program << " " << answer;
        EXPECT_TRUE(same_text(result.out, expected)) << f.program << " " << answer;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AskingFigureRows, testing::ValuesIn(asking_figures()),
                         [](testing::TestParamInfo<figure> const& info) {
                             return std::string(info.param.program);
                         });

}  // namespace
