// Faults on a real terminal (tmux), beyond the signals and keys covered by
// the terminal tests: standard output full or closed while standard input is
// the terminal, and an answer typed on a line far longer than the read's
// buffer. The terminal's settings must be the same afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"
#include "support/terminal_names.hpp"

namespace {

using namespace testing_support::terminal_names;

// The program between two snapshots of the terminal's settings, its standard
// output redirected as given; its status lands in {dir}/status.
// Standard output goes elsewhere, so no prompt shows: the answer is typed
// once the program reads standard input (a read of descriptor 0).
int type_answer(terminal& term, std::string const& program, std::string const& text)
{
    int const pid = term.program_pid(program_path(program));
    EXPECT_NE(pid, 0) << program << " never started";
    EXPECT_TRUE(wait_until([&] { return testing_support::in_read(pid, 0); }))
        << "the program never read its answer";
    term.type(text);
    term.press("Enter");
    return pid;
}

TEST(ReliabilityTerminal, FailedWritesEndWithStatusOneAndTheSettingsRestored)
{
    // 32767 rows fail while drawing (with the terminal quiet); 4 rows fail at
    // the end, after the key.
    struct output_case {
        char const* redirection;
        char const* message;
    };
    for (auto const& c : {output_case{"> /dev/full", "No space left on device"},
                          output_case{">&-", "Bad file descriptor"}}) {
        for (std::string const rows : {"32767", "4"}) {
            terminal term(framed("growing_stack", {.redirections = c.redirection}));
            int const pid = type_answer(term, "growing_stack", rows);
            if (rows == "4") {
                ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << c.redirection;
                term.press("x");
            }
            std::string const where = std::string(c.redirection) + ", " + rows + " rows";
            EXPECT_EQ(trimmed(term.wait_for_file("status")), "1") << where;
            term.wait_for_file("end");
            EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after")) << where;
            std::string const message = std::string("growing_stack: write error: ") + c.message;
            EXPECT_TRUE(term.wait_for([&](lines const& s) {
                return std::find(s.begin(), s.end(), message) != s.end();
            })) << where
                << "\n"
                << term.screen_text();
        }
    }
}

TEST(ReliabilityTerminal, AReaderThatGoesAwayEndsTheProgramWithTheSettingsRestored)
{
    // The keyboard is the terminal and the figure goes into a pipe whose
    // reader stops after 10 bytes: SIGPIPE ends the program while it draws,
    // with the terminal quiet.
    terminal term(framed("number_pyramid", {.redirections = "| head -c 10 > /dev/null"}));
    type_answer(term, "number_pyramid", "3000");
    term.wait_for_file("end");
    EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after"));
}

TEST(ReliabilityTerminal, ALineLongerThanTheBufferIsAllAnswerAndNoKey)
{
    // 700 spaces, the number, 700 letters: the read takes the number from the
    // second and third chunks of the line, the rest of the line is dropped,
    // and the key wait still waits for a key.
    terminal term(framed("number_pyramid", {.redirections = "> {dir}/out"}));
    int const pid =
        type_answer(term, "number_pyramid", std::string(700, ' ') + "2" + std::string(700, 'x'));
    ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); }));
    EXPECT_EQ(read_file(term.dir() + "/status"), "");
    term.press("q");
    EXPECT_EQ(trimmed(term.wait_for_file("status")), "0");
    term.wait_for_file("end");
    EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after"));
    // Standard output is a file: the prompt and the two rows as bytes.
    std::string const row1 = std::string(37, ' ') + "  1\n";
    std::string const row2 = std::string(34, ' ') + "  2  1  2\n";
    EXPECT_EQ(read_file(term.dir() + "/out"),
              figure_table::prompt_of("number_pyramid") + row1 + row2);
}

}  // namespace
