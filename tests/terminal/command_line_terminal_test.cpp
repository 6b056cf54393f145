// A row count given on a real terminal: the figure alone, on the screen of
// the interactive run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/mirrored_model.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"

namespace {

using figure_table::prompt_of;
using figure_table::prompt_on_screen;
using testing_support::read_file;
using testing_support::terminal;

TEST(CommandLineTerminal, RowCountDrawsWithoutClearingAndReturnsAtOnce)
{
    // A line written before, a usage error, then the pyramid of 3 rows: all
    // stay on the screen, and the shell goes on with no key pressed.
    std::vector<std::string> const environment = {"LC_ALL=C.UTF-8", "TERM=xterm-256color"};
    terminal term(testing_support::launch{
        .program = "number_pyramid",
        .arguments = {"3"},
        .environment = environment,
        .settings = true,
        .first = "echo before; " + testing_support::program_command({.program = "number_pyramid",
                                                                     .arguments = {"-x"},
                                                                     .environment = environment}),
        .then = R"sh(echo "status $(cat {dir}/status)")sh"});
    std::vector<std::string> expected = {
        "before",
        "number_pyramid: invalid option -- 'x'",
        "Try 'number_pyramid --help' for more information.",
        mirrored_model::mirrored_row(1),
        mirrored_model::mirrored_row(2),
        mirrored_model::mirrored_row(3),
        "status 0",
    };
    expected.resize(25);
    EXPECT_TRUE(term.wait_for([&](std::vector<std::string> const& s) { return s == expected; }))
        << term.screen_text();
    term.wait_for_file("after");
    EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after"));
}

TEST(CommandLineTerminal, RowCountDrawsTheScreenOfTheInteractiveRun)
{
    // The screen after the typed answer, and the screen after the same line
    // written by the shell and the row count given: the same 80-column
    // screen, with rows that wrap at column 80 (the pyramid's widest rows,
    // every row of the wrapped ramp), a row of exactly 80 columns followed
    // by an empty line (the last of the descending stack) and letter codes
    // past 127 shown as glyphs (the letter steps).
    if (testing_support::programs_emulated()) {
        GTEST_SKIP() << "the key wait is told from the program's system calls; under an emulator "
                        "they are the emulator's (the Windows console has its own tests)";
    }
    struct screen_case {
        char const* program;
        char const* rows;
    };
    for (auto const& c :
         {screen_case{"number_pyramid", "15"}, screen_case{"wrapped_ramp", "6"},
          screen_case{"descending_stack", "40"}, screen_case{"letter_steps", "40"}}) {
        std::vector<std::string> const environment = {"LC_ALL=C.UTF-8", "TERM=xterm-256color"};
        std::string const first_line = prompt_of(c.program) + c.rows;
        testing_support::launch const ask = {.program = c.program, .environment = environment};
        testing_support::launch const give = {
            .program = c.program,
            .arguments = {c.rows},
            .environment = environment,
            .first = "printf '%s\\n' " + testing_support::shell_word(first_line)};

        terminal asked(ask);
        std::string const shown_prompt = prompt_on_screen(c.program);
        ASSERT_TRUE(asked.wait_for([&](std::vector<std::string> const& s) {
            return !s.empty() && s[0] == shown_prompt;
        })) << c.program;
        asked.type(c.rows);
        asked.press("Enter");
        int const pid = asked.child_pid();
        ASSERT_TRUE(testing_support::wait_until([&] { return asked.in_key_wait(pid); }))
            << c.program << " never reached its key wait";
        std::vector<std::string> const expected = asked.screen();

        terminal given(give);
        EXPECT_TRUE(given.wait_for([&](std::vector<std::string> const& s) {
            return s == expected;
        })) << c.program
            << "\n"
            << given.screen_text() << "\nnot\n"
            << asked.screen_text();
    }
}

}  // namespace
