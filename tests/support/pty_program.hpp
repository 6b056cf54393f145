// A program on a pseudo-terminal of the test's own, 80x25, with standard
// input, output and error on it (output to a file instead, when given). What
// it writes is read from the terminal's master side, after the terminal's
// output processing, byte for byte: for the tests of the bytes a terminal
// is given, where a tmux pane (terminal.hpp) shows only the screen.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class pty_program {
public:
    struct options {
        // "NAME=value" to set, "NAME" alone to remove from the environment.
        std::vector<std::string> environment{};
        // Output processing flags to clear on the terminal before the start.
        tcflag_t clear_oflag = 0;
        std::string output_file{};
        // The program's arguments (argv[1] on).
        std::vector<std::string> arguments{};
        // As a job of its own in the terminal's foreground, under the
        // foreground launcher, the session's leader, as a shell with job
        // control runs it: Ctrl-Z and SIGTSTP stop it then.
        bool as_job = false;
        // The test keeps the terminal open (terminal()): the open file the
        // program's standard descriptors share, as a shell's do.
        bool keep_terminal = false;
    };

    // `program` is a built program's name. pid() is -1 when no terminal or
    // process could be made.
    pty_program(std::string const& program, options const& how);
    pty_program(pty_program const&) = delete;
    pty_program& operator=(pty_program const&) = delete;
    // Kills the program if it has not been waited for.
    ~pty_program();

    // Reads until the bytes contain `text` after `from`; false at the
    // deadline (10 s) or when the program has ended without it.
    bool wait_for(std::string_view text, std::size_t from = 0);
    // Reads until `size` bytes have come; false as wait_for.
    bool wait_for_size(std::size_t size);

    // Types the keys on the terminal; false when they could not all be written.
    [[nodiscard]] bool type(std::string_view keys);

    // Reads until the program has closed the terminal; returns its exit
    // status, 128 + the signal's number when a signal ended it (-1 when it
    // did not end by the deadline, 10 s). A terminal kept is closed first.
    int finish();
    // Waits until the program has ended, reading nothing; its status as
    // finish() gives it, -1 at the deadline.
    int wait_end();

    // The program itself: pid(), or as a job the launcher's child (0 when
    // it has not started by the deadline).
    [[nodiscard]] int program_pid() const;
    // The terminal kept open (options::keep_terminal), or -1.
    [[nodiscard]] int terminal() const { return kept_; }

    [[nodiscard]] std::string const& bytes() const { return bytes_; }
    [[nodiscard]] int pid() const { return pid_; }
    // The signal that ended the program, once finished; 0 for none.
    [[nodiscard]] int signal() const { return signal_; }

private:
    // Waits up to `timeout_ms` for bytes and takes what has come; false once
    // the terminal is closed (the program ended).
    bool read_some(int timeout_ms);

    // Takes the program's status (waiting for it when `wait`); false when
    // it has none yet.
    bool reap(bool wait);
    // The program's pid, 0 when it runs no more.
    [[nodiscard]] int find_program() const;

    int master_ = -1;
    int kept_ = -1;
    int pid_ = -1;
    std::string path_;
    int status_ = -1;
    int signal_ = 0;
    bool ended_ = false;
    std::string bytes_;
};

}  // namespace testing_support
