// The key wait, and the terminal modes around it: the user's own settings
// (or quiet while the frame reads and echoes the answer itself, typed_line.hpp),
// quiet while the figure is drawn, raw for the key wait, and the user's
// settings back on every way out (the platform's, platform.hpp;
// docs/design.md, "The typed answer and the keyboard", has the rules and
// reasons, docs/platforms.md each system's ways out).
#pragma once

#include "frame/input/input.hpp"

namespace frame {

class keyboard {
public:
    // `fd` is standard input; `reader` is the buffer the row count came
    // through, whose leftovers are not keys.
    keyboard(int fd, row_reader& reader);
    keyboard(keyboard const&) = delete;
    keyboard& operator=(keyboard const&) = delete;
    ~keyboard();

    // Standard input is a terminal.
    [[nodiscard]] bool on_terminal() const { return terminal_; }

    // Before the clear, when the frame reads the answer itself
    // (typed_line.hpp): the echo off from now on, so that nothing typed
    // ahead is echoed by the terminal; the rest of a long line is then not
    // the terminal's to hold.
    void quiet_read();

    // After the read: discards the rest of the typed line and stops the echo,
    // so that keys typed while the figure is drawn wait for getch unseen.
    void after_read();

    // Waits for one key and returns its code, 0 to 255; 0 for a function or
    // cursor key, whose whole sequence is consumed. From a file or a pipe:
    // the next byte the read's buffer did not take, or -1 at the end.
    int getch();

    // Gives the terminal back its own settings (idempotent).
    void restore();

private:
    int fd_;
    row_reader& reader_;
    bool terminal_;
    bool quiet_read_ = false;
};

}  // namespace frame
