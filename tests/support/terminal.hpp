// A real terminal for the tests: a private tmux server with one 80x25 pane
// running a shell command. Keys are sent as a user would type them and the
// screen is read back as text.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/system.hpp"

namespace testing_support {

// How a program is started in a pane: what differs from one test to the
// next. Whatever it is, the pane's shell writes the program's exit status to
// {dir}/status, then "done" to {dir}/end once everything after the program
// has run, and stays (so the screen stays as the program left it).
struct launch {
    std::string program{};                   // a built program by name, or an absolute path
    std::vector<std::string> arguments{};    // its command-line arguments
    std::vector<std::string> environment{};  // NAME=value, for the program only (LC_ALL, TERM)
    std::string redirections{};  // shell text after the command: "> /dev/full", "| head"
    bool foreground = false;     // as a job of its own in the terminal's foreground
    bool nonblocking = false;    // then with standard input the terminal opened anew,
                                 // left non-blocking
    bool settings = false;       // `stty -g` into {dir}/before and {dir}/after around it
    bool leftover = false;       // then the input left for the shell within half a
                                 // second into {dir}/leftover
    std::string first{};         // shell commands run before everything else
    std::string then{};          // shell commands run once the status is kept
    std::string shell{};         // all of it run by this shell (`shell -c`), not the
                                 // pane's own: "/bin/sh"
};

// A program started as the frame's terminal tests start it: with `stty -g`
// around it (launch::settings), and the rest of `how` as given.
inline launch framed(std::string const& program, launch how = {})
{
    how.program = program;
    how.settings = true;
    return how;
}

// An interactive /bin/sh with job control, in the terminal's scratch
// directory, with `environment` and a prompt of "$ ".
inline launch job_control_shell(std::vector<std::string> environment)
{
    environment.emplace_back("PS1=$ ");
    return {.program = "/bin/sh",
            .arguments = {"-i"},
            .environment = std::move(environment),
            .first = "cd {dir} && unset ENV"};
}

// A word for the shell: the text in single quotes.
std::string shell_word(std::string const& word);

// The shell command for the pane (a terminal's constructor takes it).
std::string launch_command(launch const& how);
// The words that start the program alone, as `how` says: its environment,
// the foreground launcher, its arguments and redirections (for another run
// within the command, in `first` say).
std::string program_command(launch const& how);

class terminal {
public:
    // Starts `command` (run by the shell) in a new pane of the given size.
    // Every "{dir}" in the command stands for dir().
    explicit terminal(std::string const& command, int width = 80, int height = 25);
    // Starts a program as `how` says (launch_command).
    explicit terminal(launch const& how, int width = 80, int height = 25);
    terminal(terminal const&) = delete;
    terminal& operator=(terminal const&) = delete;
    ~terminal();

    // A scratch directory that lives as long as the terminal.
    [[nodiscard]] std::string const& dir() const { return dir_; }

    // Types text literally.
    void type(std::string const& text);
    // Presses named keys (tmux key names: Enter, F5, C-c, Escape, ...).
    void press(std::string const& key);

    // The visible screen, one string per line, trailing blanks removed.
    std::vector<std::string> screen();
    // The screen as one text, lines joined by "\n".
    std::string screen_text();

    // Polls the screen until `done` holds or the deadline passes.
    bool wait_for(std::function<bool(std::vector<std::string> const&)> const& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Polls until the file in dir() exists and is not empty; returns its text.
    std::string wait_for_file(std::string const& name,
                              std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The pane's terminal device (/dev/pts/N).
    std::string pane_tty();

    // The pane's terminal settings as `stty -a` tells them, seen from outside.
    std::string settings();
    // The settings are raw: no line editing, no signals, no echo.
    bool raw();
    // The process is blocked in a read with the terminal raw: a key wait.
    bool in_key_wait(int pid);

    // The pid of the pane's shell and of its first child (the program).
    int shell_pid();
    int child_pid(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The pid of the process below the pane's shell (a child, or a child's
    // child) that runs the program at `path`; 0 if none does by the deadline.
    int program_pid(std::string const& path,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    std::string tmux(std::vector<std::string> const& args);

    std::string socket_;
    std::string dir_;
};

// Polls `done` every 20 ms until it holds (true) or the limit passes (false).
bool wait_until(std::function<bool()> const& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Reads a whole file ("" when it does not exist).
std::string read_file(std::string const& path);

// The text without the line ends (LF and CR) at its end.
std::string trimmed(std::string text);

// The lines a text written from the top of the 80-column screen shows, as
// screen() gives them (trailing blanks removed): "\n" starts a new line, and
// so does a character landing in column 80. The last is the cursor's line,
// empty when the text ends with a line end.
std::vector<std::string> lines_on_screen(std::string const& text);

// The screen `rows` lines high that the text leaves when written from the
// top of the 80-column screen: each code shown as its glyph (UTF-8), the
// last `rows` lines, blanks at the end of a line not seen.
std::vector<std::string> glyph_screen(std::string const& text, std::size_t rows);

}  // namespace testing_support
