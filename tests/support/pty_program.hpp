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
    // did not end by the deadline, 10 s).
    int finish();

    [[nodiscard]] std::string const& bytes() const { return bytes_; }
    [[nodiscard]] int pid() const { return pid_; }
    // The signal that ended the program, once finished; 0 for none.
    [[nodiscard]] int signal() const { return signal_; }

private:
    // Waits up to `timeout_ms` for bytes and takes what has come; false once
    // the terminal is closed (the program ended).
    bool read_some(int timeout_ms);

    int master_ = -1;
    int pid_ = -1;
    int status_ = -1;
    int signal_ = 0;
    bool ended_ = false;
    std::string bytes_;
};

}  // namespace testing_support
