// The key wait, and the terminal modes around it.
//
// When standard input is a terminal, the program switches it between three
// settings: the user's own (cooked: the typed answer is echoed and edited by
// the terminal, where the frame does not do that itself: quiet_read), quiet
// while the answer is read by the frame (typed_line.hpp) and while the
// figure is drawn (keys are kept for the wait but not echoed into the
// figure; Ctrl-C still interrupts), and raw for the key wait (one key, no
// echo, Ctrl-C, Ctrl-Z and Ctrl-\ are ordinary keys).
//
// The user's settings come back on every way out: the normal end, and every
// signal whose default action ends the program (the handler restores, then
// the signal ends the program by its default action, core dump included).
// A stop (SIGTSTP, SIGTTIN, SIGTTOU) restores them before the program stops;
// every continue, whatever stopped the program (SIGSTOP too), sets the
// program's mode again when the program is in the terminal's foreground.
// In the background the program never touches the settings; its key wait
// stops it, as any background reader, until it is brought to the foreground.
// A signal ignored when the program started stays ignored.
//
// The modes and the ways out are the platform's (platform.hpp); the keys are
// told apart by the decoder (key_decoder.hpp).
#pragma once

#include "frame/input.hpp"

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
