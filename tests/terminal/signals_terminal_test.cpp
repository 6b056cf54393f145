// Every way out and every way back on a real terminal (tmux): the signals
// that end a program, a stop from outside, a suspended drawing sent to the
// background, a burst of stops, an answer that fills whole read buffers and
// ends with Ctrl-D, and a mouse click at the key wait. The program runs under /bin/sh, which
// (unlike an interactive bash) leaves the terminal's settings as the program
// left them, and which reports a program that a signal ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/mirrored_model.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"
#include "support/terminal_names.hpp"

namespace {

using mirrored_model::mirrored_row;
using testing_support::bytes_written;
using testing_support::process_state;
using namespace testing_support::terminal_names;
using testing_support::stty_on;
using namespace std::chrono_literals;

constexpr char const* program = "number_pyramid";

std::vector<std::string> const environment = {"LC_ALL=C.UTF-8", "TERM=xterm-256color"};

// The program under /bin/sh between two snapshots of the terminal's settings
// (`stty -g`): its exit status lands in {dir}/status and what the shell and
// the program said on standard error in {dir}/err. Then whatever input is
// left for the shell within half a second is kept in {dir}/leftover.
testing_support::launch wrapped(std::string const& before_program = "")
{
    std::string first = "exec 2> {dir}/err";
    if (!before_program.empty()) {
        first += "; " + before_program;
    }
    return {.program = program,
            .environment = environment,
            .settings = true,
            .leftover = true,
            .first = first,
            .shell = "/bin/sh"};
}

// The prompt as the screen shows it is on the top line.
bool prompt_shown(lines const& s)
{
    return !s.empty() && s[0] == figure_table::prompt_on_screen(program);
}

// The terminal's settings as `stty -g` gives them, read from outside.
std::string settings(terminal& term)
{
    std::string const path = term.dir() + "/now";
    std::string const command = stty_on(term.pane_tty(), "-g") + " > " + path;
    [[maybe_unused]] int const ignored = std::system(command.c_str());
    return read_file(path);
}

// Starts the program, types the answer and returns the program's pid.
int start(terminal& term, std::string const& answer)
{
    EXPECT_TRUE(term.wait_for(prompt_shown));
    term.type(answer);
    term.press("Enter");
    int const pid = term.program_pid(program_path(program));
    EXPECT_NE(pid, 0) << "the program never started";
    return pid;
}

// The program is far into a drawing of thousands of rows (the terminal quiet).
void wait_for_drawing(int pid)
{
    ASSERT_TRUE(wait_until([&] { return bytes_written(pid) > 64 * 1024LL; }))
        << "the program never drew";
}

void wait_for_key_wait(terminal& term, int pid)
{
    ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); }))
        << "the program never reached its key wait\n"
        << term.settings();
}

// The program ended by itself: status 0, the settings as they were before,
// and nothing left for the shell.
void expect_clean_end(terminal& term)
{
    EXPECT_EQ(trimmed(term.wait_for_file("status")), "0");
    term.wait_for_file("end");
    EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after"));
    EXPECT_EQ(read_file(term.dir() + "/leftover"), "");
}

void end_with_key(terminal& term, std::string const& key = "x")
{
    term.press(key);
    expect_clean_end(term);
}

// Every signal whose default action ends a process, those with a core dump
// among them.
std::vector<int> ending_signals()
{
    return
    {
        SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
            SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
            SIGSTKFLT,
#endif
#ifdef SIGPOLL
            SIGPOLL,
#endif
#ifdef SIGPWR
            SIGPWR,
#endif
#ifdef SIGEMT
            SIGEMT,
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
            SIGRTMIN, SIGRTMAX,
#endif
    };
}

// Sends the signal and checks how the program ended. A sanitized build has
// its own report for SIGSEGV, SIGBUS and SIGFPE, which runs after the
// settings are back and ends the program with status 1.
void end_by_signal(terminal& term, int pid, int number)
{
    std::string const name = std::to_string(number) + " (" + strsignal(number) + ")";
    ::kill(pid, number);
    std::string const status = trimmed(term.wait_for_file("status"));
    std::string const after = term.wait_for_file("after");
    EXPECT_EQ(read_file(term.dir() + "/before"), after) << name;
    std::string const err = read_file(term.dir() + "/err");
#ifdef __SANITIZE_ADDRESS__
    if (number == SIGSEGV || number == SIGBUS || number == SIGFPE) {
        EXPECT_EQ(status, "1") << name;
        EXPECT_NE(err.find("AddressSanitizer"), std::string::npos) << name << "\n" << err;
        return;
    }
#endif
    EXPECT_EQ(status, std::to_string(128 + number)) << name;
    // The shell names the signal that ended the program (all but SIGINT and
    // SIGPIPE, which it leaves unsaid): the program was ended by the signal,
    // not by an exit with the same status.
    if (number != SIGINT && number != SIGPIPE) {
        EXPECT_NE(err.find(strsignal(number)), std::string::npos) << name << "\n" << err;
    }
}

TEST(SignalsTerminal, EndingSignalsAtTheKeyWaitEndTheProgramWithTheSettingsBack)
{
    for (int const number : ending_signals()) {
        terminal term(wrapped());
        int const pid = start(term, "2");
        wait_for_key_wait(term, pid);
        end_by_signal(term, pid, number);
    }
}

TEST(SignalsTerminal, EndingSignalsWhileDrawingEndTheProgramWithTheSettingsBack)
{
    for (int const number : ending_signals()) {
        terminal term(wrapped());
        int const pid = start(term, "20000");
        wait_for_drawing(pid);
        end_by_signal(term, pid, number);
    }
}

TEST(SignalsTerminal, SignalsIgnoredAtTheStartStayIgnored)
{
    // As nohup does for SIGHUP: the program inherits them ignored. Each is
    // sent before the key, so a program that took it would end first.
    terminal term(wrapped("trap '' HUP USR1 TERM"));
    int const pid = start(term, "2");
    wait_for_key_wait(term, pid);
    for (int const number : {SIGHUP, SIGUSR1, SIGTERM}) {
        ::kill(pid, number);
    }
    end_with_key(term);
}

TEST(SignalsTerminal, StoppedAndContinuedFromOutsideTheWaitIsRawAgain)
{
    // SIGSTOP cannot be caught. While the program is stopped, whatever runs
    // on the terminal may set it back to the user's settings, as a shell
    // does when it takes the terminal back.
    terminal term(wrapped());
    int const pid = start(term, "2");
    wait_for_key_wait(term, pid);
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(wait_until([&] { return process_state(pid) == 'T'; }));
    std::string const before = trimmed(read_file(term.dir() + "/before"));
    std::string const reset = stty_on(term.pane_tty(), before);
    ASSERT_EQ(std::system(reset.c_str()), 0);
    ASSERT_FALSE(term.raw());
    ::kill(pid, SIGCONT);
    wait_for_key_wait(term, pid);
    end_with_key(term, "k");
}

// Once the shell's prompt shows: the user's settings as `stty -g` gives them,
// then the program started from the shell with the answer typed. Returns the
// settings; `pid` is the program's.
std::string start_from_shell(terminal& term, std::string const& answer, int& pid)
{
    EXPECT_TRUE(term.wait_for([](lines const& s) { return !s.empty() && s[0] == "$"; }));
    term.type("stty -g > before");
    term.press("Enter");
    std::string before = term.wait_for_file("before");
    term.type(program_path(program));
    term.press("Enter");
    pid = start(term, answer);
    return before;
}

// The key typed at the key wait ends the program, at once or once the
// drawing is done: status 0, and the user's settings as they were.
void end_from_shell(terminal& term, int pid, std::string const& before)
{
    term.press("x");
    ASSERT_TRUE(wait_until(
        [&] {
            char const state = process_state(pid);
            return state == '\0' || state == 'Z';
        },
        120s))
        << "the program never ended";
    term.type("echo $? > status; stty -g > after");
    term.press("Enter");
    EXPECT_EQ(trimmed(term.wait_for_file("status")), "0");
    EXPECT_EQ(term.wait_for_file("after"), before);
}

// The program's mode is on the terminal: no echo and no line editing.
bool program_mode(terminal& term)
{
    std::string const now = term.settings();
    return now.find("-icanon") != std::string::npos && now.find("-echo ") != std::string::npos;
}

TEST(SignalsTerminal, SuspendedWhileDrawingThenSentToTheBackgroundItKeepsDrawing)
{
    // Ctrl-Z, `bg`, then `fg`.
    terminal term(testing_support::job_control_shell(environment));
    int pid = 0;
    std::string const before = start_from_shell(term, "3000", pid);
    wait_for_drawing(pid);

    term.press("C-z");
    ASSERT_TRUE(wait_until([&] { return process_state(pid) == 'T'; }));
    EXPECT_EQ(settings(term), before) << "stopped with the program's mode on";

    term.type("bg");
    term.press("Enter");
    long long const at_bg = bytes_written(pid);
    EXPECT_TRUE(wait_until([&] {
        return bytes_written(pid) > at_bg + 1024 * 1024LL && process_state(pid) != 'T';
    })) << "the job stopped in the background";
    EXPECT_EQ(settings(term), before) << "the settings changed from the background";

    // Brought back: the program's mode again (quiet, or raw if the drawing
    // has ended meanwhile and the key wait stopped it), and the key typed
    // ends the wait when the drawing is done.
    term.type("fg");
    term.press("Enter");
    EXPECT_TRUE(wait_until([&] { return program_mode(term); })) << term.settings();
    end_from_shell(term, pid, before);
}

// 100 SIGTSTP sent at once, then one more after each look at the program's
// state until it has stopped, so that some arrive while the handler of the
// first one runs, whenever that is scheduled.
void send_stop_burst(int pid)
{
    constexpr int at_most = 100000;
    for (int sent = 0; sent < 100 || (sent < at_most && process_state(pid) != 'T'); ++sent) {
        ::kill(pid, SIGTSTP);
    }
}

TEST(SignalsTerminal, ABurstOfStopsStopsTheProgramOnceAndOneFgContinuesIt)
{
    // At the key wait and while drawing: the job stops with the user's
    // settings back, and one `fg` takes it up again in its mode; the stops
    // that arrived with the first must not stop it a second time. Whether
    // any arrives during the first one's handler depends on the scheduler,
    // so each run takes five bursts, each followed by one `fg`.
    for (bool const drawing : {false, true}) {
        terminal term(testing_support::job_control_shell(environment));
        int pid = 0;
        std::string const before = start_from_shell(term, drawing ? "3000" : "2", pid);
        if (drawing) {
            wait_for_drawing(pid);
        } else {
            wait_for_key_wait(term, pid);
        }
        for (int burst = 1; burst <= 5; ++burst) {
            std::string const where = std::string(drawing ? "while drawing" : "at the key wait") +
                                      ", burst " + std::to_string(burst);
            send_stop_burst(pid);
            ASSERT_TRUE(wait_until([&] { return process_state(pid) == 'T'; })) << where;
            EXPECT_EQ(settings(term), before) << where << ": stopped with the program's mode on";

            term.type("fg");
            term.press("Enter");
            if (drawing) {
                long long const at_fg = bytes_written(pid);
                ASSERT_TRUE(wait_until([&] {
                    return bytes_written(pid) > at_fg + 256 * 1024LL && process_state(pid) != 'T';
                })) << where
                    << ": not drawing after fg, state " << process_state(pid);
                EXPECT_TRUE(wait_until([&] { return program_mode(term); })) << where << "\n"
                                                                            << term.settings();
            } else {
                ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); }))
                    << where << ": not back in the key wait after fg, state " << process_state(pid);
            }
        }
        end_from_shell(term, pid, before);
    }
}

TEST(TerminalInput, AnAnswerOfWholeBuffersEndedWithCtrlDIsDrawnAtOnce)
{
    // The number and letters up to 512 or 1024 bytes, then Ctrl-D: the read
    // takes whole 512-byte chunks that end no line, and nothing more is
    // coming.
    for (std::size_t const length : {512U, 1024U}) {
        terminal term(wrapped());
        ASSERT_TRUE(term.wait_for(prompt_shown));
        std::string answer(length, 'x');
        answer.replace(0, 2, "12");
        term.type(answer);
        term.press("C-d");
        int const pid = term.program_pid(program_path(program));
        ASSERT_NE(pid, 0);
        wait_for_key_wait(term, pid);
        lines const screen = term.screen();
        bool const drawn =
            std::find(screen.begin(), screen.end(), mirrored_row(12)) != screen.end();
        EXPECT_TRUE(drawn) << length << "\n" << term.screen_text();
        end_with_key(term);
    }
}

TEST(TerminalInput, AMouseClickAtTheKeyWaitLeavesNothingForTheShell)
{
    // Mouse reporting left on by an earlier program: a click sends a press
    // and, a moment later, a release. The press ends the wait; the release
    // must not reach the shell.
    struct click {
        char const* encoding;
        char const* press;
        char const* release;
    };
    for (auto const& c :
         {click{"SGR", "\x1b[<0;10;5M", "\x1b[<0;10;5m"}, click{"X10", "\x1b[M *%", "\x1b[M#*%"}}) {
        terminal term(wrapped());
        int const pid = start(term, "2");
        wait_for_key_wait(term, pid);
        term.type(c.press);
        // Waiting for the release, not ended.
        EXPECT_TRUE(wait_until([&] { return testing_support::in_wait(pid); })) << c.encoding;
        EXPECT_EQ(read_file(term.dir() + "/status"), "") << c.encoding;
        term.type(c.release);
        expect_clean_end(term);
    }
}

}  // namespace
