// The answer on a real terminal (an 80x25 tmux pane), which the frame reads
// with the terminal's echo off and echoes and edits itself: an answer typed
// ahead shows after the prompt as one typed at the prompt does (its Enter
// too, when it waits in the queue as CR), the editing keys work on both,
// and after a stop at the prompt and `fg` the prompt is shown again with
// what was typed, also when standard input was left non-blocking. A
// continue with no stop before it, or in the background, leaves the screen
// alone; settings changed during the stop are the ones given back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/mirrored_model.hpp"
#include "support/process.hpp"
#include "support/pty_program.hpp"
#include "support/system.hpp"
#include "support/terminal.hpp"

namespace {

using figure_table::prompt_of;
using figure_table::prompt_on_screen;
using mirrored_model::mirrored_row;
using testing_support::program_path;
using testing_support::pty_program;
using testing_support::terminal;
using testing_support::wait_until;
using lines = std::vector<std::string>;

constexpr char const* program = "number_rhombus";

std::vector<std::string> const environment = {"LC_ALL=C.UTF-8", "TERM=xterm-256color"};

// Keys as the user presses them: text typed literally, or a named key.
struct key {
    std::string text;
    bool named = false;
};

void press_all(terminal& term, std::vector<key> const& keys)
{
    for (auto const& k : keys) {
        if (k.named) {
            term.press(k.text);
        } else {
            term.type(k.text);
        }
    }
}

// How many bytes wait in the input queue of the terminal device `tty`.
int queued_input(std::string const& tty)
{
    int const fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int queued = -1;
    if (fd >= 0) {
        ::ioctl(fd, FIONREAD, &queued);
        ::close(fd);
    }
    return queued;
}

// The screen once the program has drawn for the keys and waits for its
// key. `ahead`: the keys are typed before the program starts, while the
// terminal has the settings `ahead_settings` (a shell's line editor reading
// the command before them: no echo, no line editing, and perhaps no CR to
// NL either), and wait in the terminal's queue; else they are typed once
// the prompt shows.
lines screen_for(std::vector<key> const& keys, std::size_t queued_bytes, bool ahead,
                 std::string const& ahead_settings)
{
    terminal term(testing_support::launch{
        .program = program,
        .environment = environment,
        .first = "stty " + ahead_settings +
                 "; echo > {dir}/ready; "
                 "until [ -e {dir}/go ]; do sleep 0.05; done; stty echo icanon icrnl"});
    term.wait_for_file("ready");
    if (ahead) {
        press_all(term, keys);
        EXPECT_TRUE(wait_until([&] {
            return queued_input(term.pane_tty()) >= static_cast<int>(queued_bytes);
        })) << "the keys never reached the terminal";
    }
    std::ofstream(term.dir() + "/go") << "\n";
    std::string const prompt = prompt_on_screen(program);
    EXPECT_TRUE(
        term.wait_for([&](lines const& s) { return !s.empty() && s[0].starts_with(prompt); }));
    if (!ahead) {
        press_all(term, keys);
    }
    int const pid = term.program_pid(program_path(program));
    EXPECT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << "never reached the key wait\n"
                                                                   << term.screen_text();
    lines screen = term.screen();
    term.press("x");
    term.wait_for_file("status");
    return screen;
}

TEST(TypedAnswer, TypedAheadOrAtThePromptTheScreenIsTheSame)
{
    // The screen of "4" typed at the prompt is the model's; every way of
    // typing an answer of 4, edited or not, early or late, shows it.
    lines model = {prompt_of(program) + "4"};
    for (int const m : {1, 2, 3, 4, 3, 2, 1}) {
        model.push_back(mirrored_row(m));
    }
    model.resize(25);
    struct typing_case {
        char const* name;
        std::vector<key> keys;
        std::size_t bytes;  // what the keys put in the terminal's queue
        std::string ahead_settings = "-echo -icanon";
    };
    std::vector<typing_case> const cases = {
        {"plain", {{"4"}, {"Enter", true}}, 2},
        {"Backspace", {{"75"}, {"BSpace", true}, {"BSpace", true}, {"4"}, {"Enter", true}}, 6},
        {"Ctrl-U", {{"x 9"}, {"C-u", true}, {"4"}, {"Enter", true}}, 6},
        {"Ctrl-W", {{"4 12"}, {"C-w", true}, {"Enter", true}}, 6},
        {"Backspace over a character of two bytes",
         {{"\u00e97"}, {"BSpace", true}, {"BSpace", true}, {"4"}, {"Enter", true}},
         7},
        // Readline turns CR to NL off while it reads: Enter typed ahead
        // waits in the queue as CR, and still ends the answer.
        {"Enter as CR, icrnl off", {{"4"}, {"Enter", true}}, 2, "-echo -icanon -icrnl"},
        {"Backspace, then Enter as CR",
         {{"5"}, {"BSpace", true}, {"4"}, {"Enter", true}},
         4,
         "-echo -icanon -icrnl"},
    };
    for (auto const& c : cases) {
        for (bool const ahead : {true, false}) {
            EXPECT_EQ(screen_for(c.keys, c.bytes, ahead, c.ahead_settings), model)
                << c.name << (ahead ? ", typed ahead" : ", typed at the prompt");
        }
    }
}

// The line the cursor is on: the last that shows anything.
std::string last_line(lines const& screen)
{
    auto const last = std::find_if(screen.rbegin(), screen.rend(),
                                   [](std::string const& s) { return !s.empty(); });
    return last == screen.rend() ? std::string() : *last;
}

TEST(TypedAnswer, AfterAStopAtThePromptAndFgThePromptShowsAgainWithTheAnswerSoFar)
{
    terminal term(testing_support::job_control_shell(environment));
    ASSERT_TRUE(term.wait_for([](lines const& s) { return !s.empty() && s[0] == "$"; }));
    term.type(program_path(program));
    term.press("Enter");
    std::string const prompt = prompt_of(program);
    ASSERT_TRUE(term.wait_for(
        [&](lines const& s) { return !s.empty() && s[0] == prompt_on_screen(program); }));
    int const pid = term.program_pid(program_path(program));
    ASSERT_NE(pid, 0);
    term.type("3");
    ASSERT_TRUE(term.wait_for([&](lines const& s) { return s[0] == prompt + "3"; }));
    term.press("C-z");
    ASSERT_TRUE(wait_until([&] { return testing_support::process_state(pid) == 'T'; }));
    ASSERT_TRUE(term.wait_for([](lines const& s) { return last_line(s) == "$"; }))
        << term.screen_text();
    term.type("fg");
    term.press("Enter");
    // The prompt again, on the cursor's line below the shell's, and the 3.
    EXPECT_TRUE(term.wait_for([&](lines const& s) { return last_line(s) == prompt + "3"; }))
        << term.screen_text();
    // The line goes on being edited: 3 becomes 4.
    term.press("BSpace");
    term.type("4");
    term.press("Enter");
    ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << term.screen_text();
    lines const screen = term.screen();
    auto const answered = std::find(screen.begin(), screen.end(), prompt + "4");
    ASSERT_NE(answered, screen.end()) << term.screen_text();
    ASSERT_LT(answered + 4, screen.end());
    EXPECT_EQ(answered[1], mirrored_row(1));
    EXPECT_EQ(answered[4], mirrored_row(4));
    term.press("x");
    EXPECT_TRUE(wait_until([&] {
        char const state = testing_support::process_state(pid);
        return state == '\0' || state == 'Z';
    }));
}

TEST(TypedAnswer, AContinueWithoutAStopLeavesThePromptAsItIs)
{
    // Three SIGCONT at countdown_rows' prompt, which starts and ends with
    // a line break: nothing was stopped and nobody wrote on the screen, so
    // the screen stays the prompt's, and the answer typed after them goes
    // on it.
    std::string const countdown = "countdown_rows";
    terminal term(testing_support::framed(countdown, {.environment = environment}));
    int const pid = term.program_pid(program_path(countdown));
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(wait_until([&] { return testing_support::in_read(pid, 0); }));
    lines const at_prompt = term.screen();
    ASSERT_EQ(at_prompt[1], "enter any no...") << term.screen_text();
    for (int i = 0; i < 3; ++i) {
        ::kill(pid, SIGCONT);
    }
    term.type("3");
    ASSERT_TRUE(term.wait_for([](lines const& s) {
        return std::find(s.begin(), s.end(), "3") != s.end();
    })) << term.screen_text();
    lines expected = at_prompt;
    expected[2] = "3";
    EXPECT_EQ(term.screen(), expected);
    term.press("Enter");
    ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << term.screen_text();
    term.press("x");
    EXPECT_EQ(testing_support::trimmed(term.wait_for_file("status")), "0");
}

// In the job control shell: the program started, its prompt on the screen
// and "3" typed after it; then Ctrl-Z, and the shell's prompt below.
int stopped_at_the_prompt(terminal& term)
{
    EXPECT_TRUE(term.wait_for([](lines const& s) { return !s.empty() && s[0] == "$"; }));
    term.type(program_path(program));
    term.press("Enter");
    std::string const prompt = prompt_of(program);
    EXPECT_TRUE(term.wait_for(
        [&](lines const& s) { return !s.empty() && s[0] == prompt_on_screen(program); }));
    int const pid = term.program_pid(program_path(program));
    EXPECT_NE(pid, 0);
    term.type("3");
    EXPECT_TRUE(term.wait_for([&](lines const& s) { return s[0] == prompt + "3"; }));
    term.press("C-z");
    EXPECT_TRUE(wait_until([&] { return testing_support::process_state(pid) == 'T'; }));
    EXPECT_TRUE(term.wait_for([](lines const& s) { return last_line(s) == "$"; }))
        << term.screen_text();
    return pid;
}

// After `fg`: the prompt again with the 3, which becomes a 4; the program
// draws and waits for its key, which ends it.
void brought_back_and_answered(terminal& term, int pid)
{
    term.type("fg");
    term.press("Enter");
    std::string const prompt = prompt_of(program);
    EXPECT_TRUE(term.wait_for([&](lines const& s) { return last_line(s) == prompt + "3"; }))
        << term.screen_text();
    term.press("BSpace");
    term.type("4");
    term.press("Enter");
    EXPECT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << term.screen_text();
    lines const screen = term.screen();
    EXPECT_NE(std::find(screen.begin(), screen.end(), prompt + "4"), screen.end())
        << term.screen_text();
    term.press("x");
    EXPECT_TRUE(wait_until([&] {
        char const state = testing_support::process_state(pid);
        return state == '\0' || state == 'Z';
    }));
}

TEST(TypedAnswer, ContinuedInTheBackgroundAtThePromptItLeavesTheShellsLineAlone)
{
    // `bg`: the job reads, so the terminal stops it (SIGTTIN) without a
    // word on the screen, which is the shell's; `fg` then shows the prompt
    // again with the answer so far.
    terminal term(testing_support::job_control_shell(environment));
    int const pid = stopped_at_the_prompt(term);
    term.type("bg");
    term.press("Enter");
    ASSERT_TRUE(term.wait_for([](lines const& s) { return last_line(s) == "$"; }))
        << term.screen_text();
    ASSERT_TRUE(wait_until([&] { return testing_support::process_state(pid) == 'T'; }))
        << "the job never stopped for its read in the background";
    lines const screen = term.screen();
    auto const bg = std::find(screen.begin(), screen.end(), "$ bg");
    ASSERT_NE(bg, screen.end()) << term.screen_text();
    EXPECT_TRUE(std::none_of(bg, screen.end(), [](std::string const& line) {
        return line.find(prompt_on_screen(program)) != std::string::npos;
    })) << term.screen_text();
    brought_back_and_answered(term, pid);
}

TEST(TypedAnswer, SettingsChangedDuringAStopAtThePromptAreTheOnesGivenBack)
{
    // Ctrl-Z, `stty -echo` at the shell, `fg`: the settings the terminal
    // has after the continue are the user's now; the program takes its mode
    // from them and gives them back at the end.
    terminal term(testing_support::job_control_shell(environment));
    int const pid = stopped_at_the_prompt(term);
    term.type("stty -echo");
    term.press("Enter");
    ASSERT_TRUE(wait_until([&] { return term.settings().find("-echo ") != std::string::npos; }));
    brought_back_and_answered(term, pid);
    std::string const after = term.settings();
    EXPECT_NE(after.find("-echo "), std::string::npos) << after;
    EXPECT_NE(after.find(" icanon"), std::string::npos) << after;
}

TEST(TypedAnswer, WithStandardInputLeftNonBlockingThePromptComesBackAtTheContinue)
{
    // Standard input non-blocking (its own open file of the terminal): the
    // read waits for input itself, and a stop and continue must end that
    // wait as they end a read. Something else writes on the screen while
    // the program is stopped; the continue alone brings the prompt back.
    terminal term(testing_support::framed(
        program, {.environment = environment, .foreground = true, .nonblocking = true}));
    std::string const prompt = prompt_of(program);
    ASSERT_TRUE(term.wait_for([&](lines const& s) {
        return !s.empty() && s[0] == prompt_on_screen(program);
    })) << term.screen_text();
    int const pid = term.program_pid(program_path(program));
    ASSERT_NE(pid, 0);
    term.type("3");
    ASSERT_TRUE(term.wait_for([&](lines const& s) { return s[0] == prompt + "3"; }));
    ::kill(pid, SIGTSTP);
    ASSERT_TRUE(wait_until([&] { return testing_support::process_state(pid) == 'T'; }));
    {
        std::ofstream(term.pane_tty()) << "\r\n[stopped]\r\n";
    }
    ASSERT_TRUE(term.wait_for([](lines const& s) { return last_line(s) == "[stopped]"; }))
        << term.screen_text();
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(term.wait_for([&](lines const& s) { return last_line(s) == prompt + "3"; }))
        << term.screen_text();
    // The figure, and the key wait (in a wait for input, not in a read).
    term.press("Enter");
    EXPECT_TRUE(term.wait_for([](lines const& s) { return last_line(s) == mirrored_row(1); }))
        << term.screen_text();
    ASSERT_TRUE(wait_until([&] { return term.raw(); })) << term.settings();
    term.press("x");
    EXPECT_EQ(testing_support::trimmed(term.wait_for_file("status")), "0");
}

// On a pseudo-terminal of the test's own (pty_program), the bytes the
// terminal gives after its output processing.

// The program waits at its prompt in a read of the answer.
bool at_prompt(pty_program& run, int pid, std::size_t from = 0)
{
    return run.wait_for(prompt_of(program), from) &&
           wait_until([&] { return testing_support::in_read(pid, STDIN_FILENO); });
}

// "3" and Enter typed, the figure drawn up to the key wait, "x" typed:
// true when the program ended by itself.
bool answered_and_ended(pty_program& run, int pid, std::size_t from)
{
    return run.type("3\r") && run.wait_for(mirrored_row(3), from) &&
           wait_until([&] { return testing_support::in_read(pid, STDIN_FILENO); }) &&
           run.type("x") && run.finish() == 0;
}

TEST(TypedAnswer, LineEndsChangedDuringAStopAtThePromptAreTakenUp)
{
    // Ctrl-Z at the prompt, the terminal's onlcr changed meanwhile (stty
    // -onlcr at the shell, or onlcr again), the job continued as fg does:
    // from then on every line ends in one CR LF as the terminal shows it,
    // with the CR the terminal now adds or no longer adds. The program runs
    // as a job of its own under a session leader, so that Ctrl-Z stops it.
    struct change {
        char const* name;
        tcflag_t cleared_at_start;
        bool onlcr;
    };
    for (auto const& c : {change{"stty -onlcr", 0, false}, change{"stty onlcr", ONLCR, true}}) {
        pty_program run(program, {.environment = environment,
                                  .clear_oflag = c.cleared_at_start,
                                  .as_job = true,
                                  .keep_terminal = true});
        int const pid = run.program_pid();
        ASSERT_GT(pid, 0) << c.name;
        ASSERT_TRUE(at_prompt(run, pid)) << c.name;
        ASSERT_TRUE(run.type("\x1a"));  // Ctrl-Z
        ASSERT_TRUE(wait_until([&] { return testing_support::process_state(pid) == 'T'; }))
            << c.name;
        termios settings{};
        ASSERT_EQ(::tcgetattr(run.terminal(), &settings), 0);
        settings.c_oflag = c.onlcr ? settings.c_oflag | ONLCR : settings.c_oflag & ~ONLCR;
        ASSERT_EQ(::tcsetattr(run.terminal(), TCSANOW, &settings), 0);
        std::size_t const continued = run.bytes().size();
        ::kill(pid, SIGCONT);
        ASSERT_TRUE(at_prompt(run, pid, continued)) << c.name;
        ASSERT_TRUE(answered_and_ended(run, pid, continued)) << c.name;
        std::string const after = run.bytes().substr(continued);
        std::size_t bare = 0;
        for (std::size_t i = after.find('\n'); i != std::string::npos;
             i = after.find('\n', i + 1)) {
            bare += i == 0 || after[i - 1] != '\r' ? 1 : 0;
        }
        EXPECT_EQ(bare, 0U) << c.name << ": line feeds without a CR";
        EXPECT_EQ(after.find("\r\r\n"), std::string::npos) << c.name << ": two CRs";
        EXPECT_NE(after.find(mirrored_row(3) + "\r\n"), std::string::npos) << c.name;
    }
}

TEST(TypedAnswer, OutsideUtf8NoC1ControlTypedReachesTheTerminal)
{
    // In the C locale each byte typed is a character: the bytes that would
    // lead a UTF-8 character show as they are, the 0x9B (CSI) after them as
    // ^[[, and no byte from 0x80 to 0x9F reaches the terminal, in the echo
    // or anywhere else.
    // 0x32 is "2": E2 9B 2 J.
    for (std::string const typed : {"\xe2\x9b\x32J", "\xc3\x9b", "\x9b"}) {
        pty_program run(program, {.environment = {"LC_ALL=C", "TERM=xterm-256color"}});
        int const pid = run.program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(at_prompt(run, pid));
        std::size_t const echoed = run.bytes().size();
        ASSERT_TRUE(run.type(typed));
        EXPECT_TRUE(run.wait_for("^[[", echoed)) << run.bytes().substr(echoed);
        ASSERT_TRUE(run.type("\x15"));  // Ctrl-U: the line again empty
        ASSERT_TRUE(answered_and_ended(run, pid, echoed));
        std::string const& bytes = run.bytes();
        auto const c1 = std::find_if(bytes.begin(), bytes.end(), [](char b) {
            auto const byte = static_cast<unsigned char>(b);
            return byte >= 0x80 && byte <= 0x9F;
        });
        EXPECT_EQ(c1, bytes.end()) << "at " << (c1 - bytes.begin()) << " of\n" << bytes;
    }
}

}  // namespace
