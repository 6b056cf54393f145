// When the terminal console hands its text to the terminal: it holds what it
// draws, but no text waits past the figure's line feed or a full buffer (the
// wrap at column 80 is no reason to write), the prompt is written before the
// read, the last line before the key wait, and the text held when a signal
// ends or stops the program. First on the bytes and the writes a console
// makes, then on a real 80x25 terminal (tmux).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "figures/figure_table.hpp"
#include "frame/console.hpp"
#include "frame/platform/pending_text.hpp"
#include "support/memory_file.hpp"
#include "support/process.hpp"
#include "support/pty_program.hpp"
#include "support/terminal.hpp"
#include "support/terminal_names.hpp"
#include "support/write_log.hpp"

namespace {

using frame::terminal_console;
using testing_support::memory_file;
using testing_support::pty_program;
using namespace testing_support::terminal_names;
using testing_support::run_program;

TEST(ConsoleHandOver, ALineFeedWritesWhatIsHeldAndTheWrapDoesNot)
{
    // After each call: what the file holds. A line feed ("\n" or code 10)
    // writes everything held; the wrap after column 80 moves on to the next
    // screen line in the held text, and what follows waits for the next line
    // feed or flush().
    struct step {
        std::function<void(terminal_console&)> call;
        std::string written;
    };
    std::vector<step> const steps = {
        {[](terminal_console& o) { o.printf("Rows :- "); }, ""},
        {[](terminal_console& o) { o.flush(); }, "Rows :- "},
        {[](terminal_console& o) { o.printf("%3d", 7); }, ""},
        {[](terminal_console& o) { o.printf("%c", 1); }, ""},
        {[](terminal_console& o) { o.printf("\n"); }, "  7\xE2\x98\xBA\r\n"},
        {[](terminal_console& o) { o.printf("%*s", 79, " "); }, ""},
        {[](terminal_console& o) { o.printf("%d", 12); }, ""},
        {[](terminal_console& o) { o.printf("%c", 10); }, std::string(79, ' ') + "1\r\n2\r\n"},
        {[](terminal_console& o) { o.printf("%*c", 81, 'y'); }, ""},
        {[](terminal_console& o) { o.printf("%c", 'z'); }, ""},
        {[](terminal_console& o) { o.flush(); }, std::string(80, ' ') + "\r\nyz"},
        {[](terminal_console& o) { o.flush(); }, ""},
    };
    memory_file file;
    terminal_console out(file.fd(), {});
    std::string expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].call(out);
        expected += steps[i].written;
        EXPECT_EQ(file.text(), expected) << "after step " << i;
    }
}

TEST(ConsoleHandOver, WritesComeAtLineFeedsAndFullBuffersOnly)
{
    // Write by write: rows that wrap go out at their line feeds, one write
    // each, however many screen lines they fill; a row longer than the
    // buffer (4 KiB) goes out in pieces of as many whole screen lines of
    // 82 bytes as fill it (49), the rest at the line feed; the line feeds of
    // one printf call go out together.
    struct write_case {
        char const* name;
        std::function<void(terminal_console&)> draw;
        std::vector<std::size_t> sizes;
    };
    constexpr std::size_t line = 82;  // a full screen line and its CR LF
    auto const rows_of = [](int rows, int columns) {
        return [=](terminal_console& o) {
            for (int i = 0; i < rows; ++i) {
                o.printf("%*c", columns, 'x');
                o.printf("\n");
            }
        };
    };
    std::vector<write_case> const cases = {
        {"three rows of 200 columns", rows_of(3, 200), {82 + 82 + 42, 206, 206}},
        {"a row of 80 columns: the wrap, then an empty line", rows_of(1, 80), {82 + 2}},
        {"a row of 10000 columns", rows_of(1, 10000), {49 * line, 49 * line, 27 * line + 2}},
        {"rows of 79 columns", rows_of(4, 79), {81, 81, 81, 81}},
        {"line feeds in one call: one write after the last, the rest waits",
         [](terminal_console& o) {
             o.printf("%3d", 1);
             o.printf("\n\nab");
         },
         {3 + 2 + 2, 2}},
        {"no line feed: the wrapped row at the end",
         [](terminal_console& o) { o.printf("%*c", 100, 'x'); },
         {82 + 20}},
    };
    for (auto const& c : cases) {
        testing_support::write_log log;
        std::string expected;
        {
            memory_file file;
            terminal_console text(file.fd(), {});
            c.draw(text);
            text.flush();
            expected = file.text();
        }
        {
            terminal_console out(log.fd(), {});
            c.draw(out);
        }
        std::vector<std::string> const& writes = log.close();
        std::vector<std::size_t> sizes;
        std::string joined;
        for (auto const& w : writes) {
            sizes.push_back(w.size());
            joined += w;
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
        EXPECT_EQ(joined, expected) << c.name;
    }
}

TEST(ConsoleHandOver, TheConsoleHandsOverWhatIsLeftWhenItGoesAway)
{
    memory_file file;
    {
        terminal_console out(file.fd(), {});
        out.printf("%3d", 1);
        out.printf("%3d", 2);
        EXPECT_EQ(file.text(), "");
    }
    EXPECT_EQ(file.text(), "  1  2");
    // A console that is gone is no longer watched: nothing is written twice.
    frame::detail::hand_over_pending_text();
    EXPECT_EQ(file.text(), "  1  2");
}

TEST(ConsoleHandOver, ASignalHandlerHandsOverTheHeldTextOnce)
{
    // What the handlers of the ending and stopping signals do first. After a
    // stop the program goes on: what the handler wrote is not written again.
    memory_file file;
    terminal_console out(file.fd(), {});
    out.printf("%d ", 40);
    out.printf("%3c", 'A');
    frame::detail::hand_over_pending_text();
    EXPECT_EQ(file.text(), "40   A");
    frame::detail::hand_over_pending_text();
    EXPECT_EQ(file.text(), "40   A");
    out.printf("%3c", 'B');
    out.printf("\n");
    EXPECT_EQ(file.text(), "40   A  B\r\n");
    // The latest console is the one watched.
    memory_file other_file;
    terminal_console other(other_file.fd(), {});
    other.printf("%d", 5);
    out.printf("%d", 6);
    frame::detail::hand_over_pending_text();
    EXPECT_EQ(other_file.text(), "5");
    EXPECT_EQ(file.text(), "40   A  B\r\n");
}

// On a real terminal.

// Runs a program in the pane between two snapshots of the terminal's
// settings; its exit status lands in {dir}/status.
bool reading_standard_input(int pid) { return testing_support::in_read(pid, 0); }

TEST(TerminalHandOver, ThePromptIsOnTheScreenWhileTheReadWaits)
{
    // The prompts end in the middle of a line: only the hand-over before the
    // read puts them on the screen.
    for (std::string const program : {"number_rhombus", "number_funnel", "wrapped_ramp"}) {
        std::string const shown = figure_table::prompt_on_screen(program);
        terminal term(framed(program));
        int const pid = term.program_pid(program_path(program));
        ASSERT_NE(pid, 0) << program;
        ASSERT_TRUE(wait_until([&] { return reading_standard_input(pid); })) << program;
        EXPECT_TRUE(term.wait_for([&](lines const& s) { return !s.empty() && s[0] == shown; }))
            << program << "\n"
            << term.screen_text();
        EXPECT_TRUE(reading_standard_input(pid)) << program;  // still waiting
        term.type("1");
        term.press("Enter");
        ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << program;
        term.press("x");
        EXPECT_EQ(trimmed(term.wait_for_file("status")), "0") << program;
    }
}

// The bottom lines of the 80x25 screen after the figure's text.
lines bottom_lines(std::string const& text, std::size_t count)
{
    lines const all = testing_support::lines_on_screen(text);
    return {all.end() - static_cast<std::ptrdiff_t>(count), all.end()};
}

TEST(TerminalHandOver, TheLastLineOfTheFigureIsOnTheScreenWhileTheKeyWaitWaits)
{
    // wrapped_ramp's last row ends in the middle of a line, with no line
    // break after it; number_rhombus ends with one. Both fill the screen, so
    // its last lines are the figure's.
    struct figure_case {
        char const* program;
        int rows;
    };
    for (auto const& c : {figure_case{"wrapped_ramp", 700}, figure_case{"number_rhombus", 60}}) {
        std::string const rows = std::to_string(c.rows);
        std::string const prompt = figure_table::prompt_of(c.program);
        std::string const piped = run_program(c.program, rows + "\n").out;
        ASSERT_EQ(piped.rfind(prompt, 0), 0U) << c.program;
        lines const expected = bottom_lines(piped.substr(prompt.size()), 3);
        ASSERT_FALSE(expected[1].empty()) << c.program;

        terminal term(framed(c.program));
        int const pid = term.program_pid(program_path(c.program));
        ASSERT_NE(pid, 0) << c.program;
        ASSERT_TRUE(wait_until([&] { return reading_standard_input(pid); })) << c.program;
        term.type(rows);
        term.press("Enter");
        ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); }, std::chrono::seconds(60)))
            << c.program;
        EXPECT_TRUE(term.wait_for([&](lines const& s) {
            return s.size() == 25 && lines(s.end() - 3, s.end()) == expected;
        })) << c.program
            << "\n"
            << term.screen_text();
        EXPECT_TRUE(term.in_key_wait(pid)) << c.program;  // still waiting
        term.press("x");
        EXPECT_EQ(trimmed(term.wait_for_file("status")), "0") << c.program;
    }
}

TEST(TerminalHandOver, CtrlCAndSigtermEndALongDrawingAtOnceWithTheSettingsRestored)
{
    // 32767 rows of the rhombus take minutes on a terminal. The program runs
    // as a foreground job of its own, so that Ctrl-C reaches it alone. With
    // the terminal's output stopped (Ctrl-S) the program is blocked in a
    // write; SIGTERM must still end it at once, not wait for the terminal.
    struct signal_case {
        char const* name;
        int number;  // sent with kill(); 0: Ctrl-C typed on the terminal
        bool output_stopped;
        char const* status;
    };
    for (auto const& c :
         {signal_case{"Ctrl-C", 0, false, "130"}, signal_case{"SIGTERM", SIGTERM, false, "143"},
          signal_case{"SIGTERM, output stopped", SIGTERM, true, "143"}}) {
        terminal term(framed("number_rhombus", {.foreground = true}));
        int const pid = term.program_pid(program_path("number_rhombus"));
        ASSERT_NE(pid, 0) << c.name;
        ASSERT_TRUE(wait_until([&] { return reading_standard_input(pid); })) << c.name;
        term.type("32767");
        term.press("Enter");
        // Drawing: the rows have scrolled the prompt away.
        std::string const prompt = figure_table::prompt_on_screen("number_rhombus");
        ASSERT_TRUE(term.wait_for([&](lines const& s) {
            return s.size() == 25 && s[0].rfind(prompt, 0) != 0;
        })) << c.name;
        ASSERT_EQ(read_file(term.dir() + "/status"), "") << c.name;
        if (c.output_stopped) {
            term.press("C-s");
            ASSERT_TRUE(wait_until([&] { return testing_support::in_write(pid, 1); }))
                << "the program never blocked in its write";
        }
        if (c.number == 0) {
            term.press("C-c");
        } else {
            ::kill(pid, c.number);
        }
        EXPECT_EQ(trimmed(term.wait_for_file("status", std::chrono::seconds(5))), c.status)
            << c.name;
        term.wait_for_file("end");
        EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after")) << c.name;
        if (c.output_stopped) {
            term.press("C-q");
        }
    }
}

TEST(TerminalHandOver, SigtermDuringAWriteLetsEveryByteOfItArrive)
{
    // A terminal that is read only when the test says: the program fills it
    // and blocks in the write of its next piece, then SIGTERM. Everything it
    // wrote arrives, the whole piece in flight too (the kernel takes none
    // or part of it when the signal comes), and the signal still ends it.
    // Output processing off, so that the bytes read are the bytes written.
    if (!testing_support::sees_into_processes()) {
        GTEST_SKIP() << "needs to see the write the program is blocked in";
    }
    for (int round = 0; round < 3; ++round) {
        pty_program run("wrapped_ramp",
                        {.clear_oflag = static_cast<tcflag_t>(OPOST), .arguments = {"4000"}});
        ASSERT_GT(run.pid(), 0);
        // Some of the drawing read (a different amount each round), then
        // none until the program waits in a write.
        ASSERT_TRUE(run.wait_for_size(20000 + static_cast<std::size_t>(round) * 7000));
        long long in_flight = -1;
        ASSERT_TRUE(wait_until([&] {
            in_flight = testing_support::write_size(run.pid(), STDOUT_FILENO);
            return in_flight > 0;
        })) << "the program never blocked in a write";
        long long const written_before = testing_support::bytes_written(run.pid());
        ::kill(run.pid(), SIGTERM);
        EXPECT_EQ(run.finish(), 128 + SIGTERM);
        EXPECT_EQ(run.signal(), SIGTERM);
        EXPECT_EQ(static_cast<long long>(run.bytes().size()), written_before + in_flight)
            << "round " << round;
    }
}

// One run of number_rhombus 3000 on a terminal that is read for `read_ms`,
// until the program is blocked in its write; then SIGTERM, and a little
// more read (0 to 20 ms later, some hundreds of bytes or a few thousand),
// then nothing: the room select then reports is less than the rest of the
// write. How many milliseconds from the signal to the end; -1 when it did
// not end within `limit_ms` (it is killed then); -2 when the program never
// blocked in its write.
long long sigterm_on_a_terminal_gone_still(std::string const& path, int read_ms, int limit_ms)
{
    int master = -1;
    int const pid = testing_support::fork_on_terminal(master, 25, 80);
    if (pid < 0) {
        return -2;
    }
    if (pid == 0) {
        ::execl(path.c_str(), path.c_str(), "3000", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    using clock = std::chrono::steady_clock;
    char buffer[4096];
    auto const read_for = [&](std::chrono::microseconds how_long, std::size_t most) {
        auto const until = clock::now() + how_long;
        std::size_t got = 0;
        while (clock::now() < until && got < most) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 1) > 0) {
                ssize_t const part = ::read(master, buffer, std::min(sizeof buffer, most - got));
                if (part <= 0) {
                    break;
                }
                got += static_cast<std::size_t>(part);
            }
        }
    };
    read_for(std::chrono::milliseconds(read_ms), ~std::size_t{0});
    long long took = -2;
    if (wait_until([&] { return testing_support::in_write(pid, 1); })) {
        auto const sent = clock::now();
        ::kill(pid, SIGTERM);
        // A little more taken, then nothing.
        timespec const settle{0, static_cast<long>(read_ms % 5) * 5'000'000};
        ::nanosleep(&settle, nullptr);
        read_for(std::chrono::milliseconds(20), 256 + static_cast<std::size_t>(read_ms) * 31);
        took = -1;
        while (clock::now() - sent < std::chrono::milliseconds(limit_ms)) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                took = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - sent)
                           .count();
                break;
            }
            timespec const pause{0, 2'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    if (took < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(master);
    return took;
}

TEST(TerminalHandOver, SigtermEndsTheProgramSoonOnATerminalThatStopsReading)
{
    // However the room the terminal has when SIGTERM comes compares with
    // the write in flight, the program ends within the way out's bounds
    // (100 ms without progress, a second in all) and a margin for a loaded
    // machine. A blocking write of the rest hung in about one run in four
    // here (one in twelve on a slow pty): 48 runs, 8 at a time, each read
    // for its own time from 50 to 110 ms.
    if (!testing_support::sees_into_processes()) {
        GTEST_SKIP() << "needs to see the write the program is blocked in";
    }
    constexpr int runs = 48;
    constexpr int at_once = 8;
    constexpr int limit_ms = 4000;
    std::string const path = program_path("number_rhombus");
    std::vector<long long> took(runs, -2);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    workers.reserve(at_once);
    for (int w = 0; w < at_once; ++w) {
        workers.emplace_back([&] {
            for (int run = next++; run < runs; run = next++) {
                took[static_cast<std::size_t>(run)] =
                    sigterm_on_a_terminal_gone_still(path, 50 + run * 60 / (runs - 1), limit_ms);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    long long longest = 0;
    for (int run = 0; run < runs; ++run) {
        long long const ms = took[static_cast<std::size_t>(run)];
        EXPECT_NE(ms, -2) << "run " << run << " never blocked in its write";
        EXPECT_NE(ms, -1) << "run " << run << " still running " << limit_ms
                          << " ms after its SIGTERM";
        longest = std::max(longest, ms);
    }
    RecordProperty("runs", runs);
    RecordProperty("longest_ms", static_cast<int>(longest));
    std::printf("%d runs, the longest from SIGTERM to its end: %lld ms\n", runs, longest);
}

// The terminal's open file is non-blocking: the flag the program's
// standard descriptors share with whoever else has it open (a shell).
bool left_nonblocking(int terminal) { return (::fcntl(terminal, F_GETFL) & O_NONBLOCK) != 0; }

TEST(TerminalHandOver, NoSignalAfterTheEndingOneLeavesTheTerminalNonBlocking)
{
    // number_hourglass 3000 on a terminal that nobody reads: blocked in its
    // write, SIGTERM, then another signal `after_ms` later, during the way
    // out's patient write. Whatever comes, the open file the shell shares
    // stays blocking: while the program is stopped, and after its end. A
    // stop needs a job of its own under a session leader; the program is
    // continued once stopped and still ends by SIGTERM, the first ending
    // signal, as it does when SIGINT follows.
    if (!testing_support::sees_into_processes()) {
        GTEST_SKIP() << "needs to see the write the program is blocked in";
    }
    struct follow_case {
        char const* name;
        int second;
        int after_ms;
        // 128 + the signal the program ends by; 0 for SIGKILL, which a
        // loaded machine may send after the way out's end (200 ms here).
        int status;
    };
    for (auto const& c : {follow_case{"SIGKILL at once", SIGKILL, 0, 0},
                          follow_case{"SIGKILL 30 ms later", SIGKILL, 30, 0},
                          follow_case{"SIGKILL 90 ms later", SIGKILL, 90, 0},
                          follow_case{"SIGTSTP 20 ms later", SIGTSTP, 20, 128 + SIGTERM},
                          follow_case{"SIGTSTP 80 ms later", SIGTSTP, 80, 128 + SIGTERM},
                          follow_case{"SIGSTOP 20 ms later", SIGSTOP, 20, 128 + SIGTERM},
                          follow_case{"SIGINT 20 ms later", SIGINT, 20, 128 + SIGTERM}}) {
        bool const stops = c.second == SIGTSTP || c.second == SIGSTOP;
        pty_program run("number_hourglass",
                        {.environment = {"LC_ALL=C.UTF-8", "TERM=xterm-256color"},
                         .arguments = {"3000"},
                         .as_job = stops,
                         .keep_terminal = true});
        int const pid = run.program_pid();
        ASSERT_GT(pid, 0) << c.name;
        ASSERT_TRUE(wait_until([&] { return testing_support::in_write(pid, STDOUT_FILENO); }))
            << c.name << ": the program never blocked in its write";
        ::kill(pid, SIGTERM);
        timespec const gap{0, static_cast<long>(c.after_ms) * 1'000'000};
        ::nanosleep(&gap, nullptr);
        ::kill(pid, c.second);
        // The way out takes 200 ms here (the terminal takes nothing); a
        // stop that comes later, on a loaded machine, finds the program
        // gone, and the case is one of its end only.
        char state = 0;
        ASSERT_TRUE(!stops || wait_until([&] {
            state = testing_support::process_state(pid);
            return state == 'T' || state == 'Z' || state == '\0';
        })) << c.name
            << ": neither stopped nor ended";
        if (state == 'T') {
            EXPECT_FALSE(left_nonblocking(run.terminal())) << c.name << ", while stopped";
            ::kill(pid, SIGCONT);
        }
        int const status = run.wait_end();
        EXPECT_NE(status, -1) << c.name << ": never ended";
        if (c.status != 0) {
            EXPECT_EQ(status, c.status) << c.name;
        }
        EXPECT_FALSE(left_nonblocking(run.terminal())) << c.name << ", after the end";
    }
}

}  // namespace
