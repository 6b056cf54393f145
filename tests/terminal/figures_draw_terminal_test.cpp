// `figures --draw=ROWS` on a terminal: every figure as its program draws it
// through a pipe, laid out on the 80-column screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figures_draw.hpp"
#include "support/terminal.hpp"

namespace {

using figures_draw::every_figure;

TEST(FiguresDrawTerminal, DrawsOnTheScreenWithoutClearingOrWaiting)
{
    // On a terminal (tall enough for every figure of one row): the line
    // written before stays, every figure shows as the piped output laid out
    // on the 80-column screen, and the shell goes on with no key pressed.
    std::vector<std::string> const environment = {"LC_ALL=C.UTF-8", "TERM=xterm-256color"};
    testing_support::terminal term(
        testing_support::launch{.program = "figures",
                                .arguments = {"--draw=1"},
                                .environment = environment,
                                .first = "echo before",
                                .then = R"sh(echo "status $(cat {dir}/status)")sh"},
        80, 120);
    std::vector<std::string> expected = {"before"};
    for (std::string const& line : testing_support::lines_on_screen(every_figure(1, true))) {
        expected.push_back(line);
    }
    expected.back() = "status 0";  // the cursor's line, where the shell goes on
    expected.resize(120);
    EXPECT_TRUE(term.wait_for([&](std::vector<std::string> const& s) { return s == expected; }))
        << term.screen_text();
}

}  // namespace
