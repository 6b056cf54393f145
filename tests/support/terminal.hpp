// A real terminal for the tests: a private tmux server with one 80x25 pane
// running a shell command. Keys are sent as a user would type them and the
// screen is read back as text.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class terminal {
public:
    // Starts `command` (run by the shell) in a new pane of the given size.
    // Every "{dir}" in the command stands for dir().
    explicit terminal(std::string const& command, int width = 80, int height = 25);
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

// Text of a named file in a directory, trailing newline removed.
std::string trimmed(std::string text);

}  // namespace testing_support
