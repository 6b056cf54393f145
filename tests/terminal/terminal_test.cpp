// The console and the key wait on a real terminal: an 80x25 tmux pane. The
// signals that end a program are signals_terminal_test.cpp's.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/mirrored_model.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"
#include "support/terminal_names.hpp"

namespace {

using figure_table::prompt_of;
using figure_table::prompt_on_screen;
using mirrored_model::mirrored_row;

using namespace testing_support::terminal_names;

// Waits until the program has drawn and sits blocked in its key wait: in a
// read, with the terminal in raw mode. Returns its pid.
int wait_for_key_wait(terminal& term)
{
    int const pid = term.child_pid();
    EXPECT_NE(pid, 0);
    EXPECT_TRUE(wait_until([&] { return term.in_key_wait(pid); }))
        << "the program never reached its key wait";
    return pid;
}

// Types the answer once the program's prompt shows on the top line.
void answer(terminal& term, std::string const& program, std::string const& text)
{
    std::string const prompt = prompt_on_screen(program);
    ASSERT_TRUE(term.wait_for([&](lines const& s) { return !s.empty() && s[0] == prompt; }));
    term.type(text);
    term.press("Enter");
}

void end_with_key(terminal& term, std::string const& key, std::string const& status = "0")
{
    term.press(key);
    EXPECT_EQ(trimmed(term.wait_for_file("status")), status);
    term.wait_for_file("end");
    EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after"));
    EXPECT_EQ(read_file(term.dir() + "/leftover"), "");
}

TEST(Terminal, SmallFigureScreenExactly)
{
    terminal term(framed("number_rhombus", {.leftover = true}));
    answer(term, "number_rhombus", "4");
    wait_for_key_wait(term);
    lines expected = {prompt_of("number_rhombus") + "4"};
    for (int const m : {1, 2, 3, 4, 3, 2, 1}) {
        expected.push_back(mirrored_row(m));
    }
    expected.resize(25);
    EXPECT_EQ(term.screen(), expected);
    end_with_key(term, "x");
}

TEST(Terminal, RowsLongerThanEightyColumnsContinueOnTheNextLine)
{
    // Half-widths 14 and 15: rows of 83 and 92 columns.
    terminal term(framed("number_pyramid", {.leftover = true}));
    answer(term, "number_pyramid", "15");
    wait_for_key_wait(term);
    lines expected = {prompt_of("number_pyramid") + "15"};
    for (int m = 1; m <= 15; ++m) {
        for (auto const& line : testing_support::lines_on_screen(mirrored_row(m))) {
            expected.push_back(line);
        }
    }
    expected.resize(25);
    EXPECT_EQ(term.screen(), expected);
    end_with_key(term, "Enter");
}

TEST(Terminal, TheRestOfTheTypedLineIsNoKey)
{
    terminal term(framed("number_funnel", {.leftover = true}));
    answer(term, "number_funnel", "  12abc");
    // Blocked in the key wait although "abc" and the Enter were left over.
    wait_for_key_wait(term);
    lines const screen = term.screen();
    EXPECT_EQ(screen[0], prompt_of("number_funnel") + "  12abc");
    EXPECT_EQ(screen[1], mirrored_row(12));
    EXPECT_EQ(screen[12], mirrored_row(1));
    EXPECT_EQ(read_file(term.dir() + "/status"), "");
    end_with_key(term, "q");
}

TEST(Terminal, ControlKeysAndFunctionKeysAreOrdinaryKeys)
{
    // Ctrl-C, Ctrl-Z and Ctrl-\ end the wait like any key, with status 0; a
    // function or cursor key's whole sequence is consumed; so is a lone Esc.
    for (std::string const key : {"C-c", "C-z", "C-\\", "F5", "Up", "Escape", "PageDown"}) {
        terminal term(framed("number_pyramid", {.leftover = true}));
        answer(term, "number_pyramid", "2");
        wait_for_key_wait(term);
        end_with_key(term, key);
        EXPECT_EQ(term.screen()[3], "") << key;  // nothing echoed below the figure
    }
}

TEST(Terminal, SuspendRestoresSettingsAndContinueResumesTheWait)
{
    // Started as a job of its own in the foreground, as an interactive shell
    // starts it.
    terminal term(framed("number_rhombus", {.foreground = true, .leftover = true}));
    answer(term, "number_rhombus", "3");
    int const pid = term.program_pid(program_path("number_rhombus"));
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); }));
    ::kill(pid, SIGTSTP);
    // Stopped, with the user's settings back on the terminal.
    ASSERT_TRUE(wait_until([&] { return testing_support::process_state(pid) == 'T'; }));
    EXPECT_FALSE(term.raw());
    ::kill(pid, SIGCONT);
    // Waiting in raw mode again; a key ends it.
    ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); }));
    end_with_key(term, "k");
}

TEST(Terminal, AKeyTypedWhileTheFigureIsDrawnCountsAndIsNotShown)
{
    // The key follows the answer at once, before the figure is drawn: it ends
    // the wait. (Typed this early, the terminal itself echoes it.)
    terminal term(framed("number_pyramid", {.leftover = true}));
    std::string const prompt = prompt_on_screen("number_pyramid");
    ASSERT_TRUE(term.wait_for([&](lines const& s) { return !s.empty() && s[0] == prompt; }));
    term.type("3\nz");
    EXPECT_EQ(trimmed(term.wait_for_file("status")), "0");
    term.wait_for_file("end");
    lines const screen = term.screen();
    EXPECT_EQ(screen[0], prompt_of("number_pyramid") + "3");
    EXPECT_EQ(screen[3], mirrored_row(3));
    EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after"));
}

TEST(Terminal, NoNumberWaitsForTheKeyAndFails)
{
    terminal term(framed("number_pyramid", {.leftover = true}));
    answer(term, "number_pyramid", "abc");
    wait_for_key_wait(term);
    lines const screen = term.screen();
    EXPECT_EQ(screen[0], prompt_of("number_pyramid") + "abc");
    EXPECT_EQ(screen[1], "number_pyramid: no row count was entered");
    end_with_key(term, "x", "1");
}

}  // namespace
