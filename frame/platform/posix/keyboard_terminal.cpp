// The keyboard's terminal modes, through termios.
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "frame/platform/platform.hpp"
#include "frame/platform/posix/terminal_state.hpp"
#include "frame/platform/shared/key_decoder.hpp"

namespace frame::platform::posix {

terminal_state keyboard_terminal;

namespace {

// The mode the program wants, from the user's settings; `raw` says which.
// Quiet: no echo and no line editing, so keys typed while the figure is
// drawn are neither shown in it nor held back as an unfinished line;
// signals work. Raw, for the key wait, is quiet mode and more; in all:
//  ECHO    off: the key is not shown;
//  ICANON  off: a key is delivered at once, not after Enter;
//  ISIG    off: Ctrl-C, Ctrl-Z and Ctrl-\ are keys, not signals;
//  IEXTEN  off: Ctrl-V and Ctrl-O are keys too;
//  IXON    off: Ctrl-S and Ctrl-Q are keys, not flow control;
//  ICRNL   off: Enter is 13, as the PC keyboard gives it;
//  BRKINT, INPCK, ISTRIP off: a break is no signal, bytes keep all 8 bits;
//  VMIN 1, VTIME 0: read waits for one byte, however long it takes.
// Output processing is left as it is: nothing is written during the wait.
void derive_mode()
{
    termios& mode = keyboard_terminal.mode;
    mode = keyboard_terminal.saved;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (keyboard_terminal.raw != 0) {
        mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
        mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ISIG);
    }
}

}  // namespace

bool in_foreground()
{
    pid_t const group = ::tcgetpgrp(keyboard_terminal.fd);
    return group < 0 || group == ::getpgrp();
}

// tcgetattr changes nothing when it fails.
void take_settings_as_found()
{
    if (keyboard_terminal.fd >= 0 &&
        ::tcgetattr(keyboard_terminal.fd, &keyboard_terminal.saved) == 0) {
        derive_mode();
    }
}

void put_back_settings()
{
    if (keyboard_terminal.applied != 0) {
        ::tcsetattr(keyboard_terminal.fd, TCSANOW, &keyboard_terminal.saved);
        keyboard_terminal.applied = 0;
    }
}

// In the background it leaves the terminal alone: the shell or another job
// is using it. The mode is taken up when the program is brought back
// (SIGCONT), or when it reads a key, which stops a background reader until
// then.
void take_up_mode()
{
    if (keyboard_terminal.has_mode != 0 && in_foreground()) {
        ::tcsetattr(keyboard_terminal.fd, TCSANOW, &keyboard_terminal.mode);
        keyboard_terminal.applied = 1;
    }
}

}  // namespace frame::platform::posix

namespace frame::platform {

namespace {

using posix::keyboard_terminal;
using posix::take_up_mode;

// The handled signals are held back while the mode and its flags change.
class mode_change {
public:
    mode_change() { ::sigprocmask(SIG_BLOCK, &keyboard_terminal.handled, &before_); }
    mode_change(mode_change const&) = delete;
    mode_change& operator=(mode_change const&) = delete;
    ~mode_change() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_{};
};

}  // namespace

bool save_terminal(int fd)
{
    if (::isatty(fd) != 1) {
        return false;
    }
    keyboard_terminal.fd = fd;
    return ::tcgetattr(fd, &keyboard_terminal.saved) == 0;
}

void set_key_mode(key_mode mode)
{
    guard_ways_out();
    mode_change const holding;
    keyboard_terminal.raw = mode == key_mode::raw ? 1 : 0;
    posix::derive_mode();
    keyboard_terminal.has_mode = 1;
    take_up_mode();
}

void restore_terminal()
{
    mode_change const holding;
    keyboard_terminal.has_mode = 0;
    posix::put_back_settings();
}

void drop_typed_ahead() { ::tcflush(keyboard_terminal.fd, TCIFLUSH); }

int read_terminal_key(int fd) { return read_key(fd); }

bool frame_edits_typed_line() { return true; }

void row_count_read(int /*rows*/) {}

line_keys typed_line_keys()
{
    auto const key = [](int index) {
        cc_t const value = keyboard_terminal.saved.c_cc[index];
        return value == _POSIX_VDISABLE ? static_cast<unsigned char>(0)
                                        : static_cast<unsigned char>(value);
    };
    return {key(VERASE), key(VKILL), key(VWERASE), key(VEOF)};
}

// The read is interrupted by the stop and the continue (their handlers do
// not restart it: ways_out.cpp) and returns then; the flag says which.
//
// The quiet mode keeps the user's input settings, so a CR typed now has
// been through them already. One that still comes as CR was typed ahead,
// while another program had the terminal without CR to NL (a shell's line
// editor turns ICRNL off while it reads): it is Enter as the user's own
// settings take it.
int read_typed_byte(int fd)
{
    for (;;) {
        if (keyboard_terminal.continued != 0) {
            keyboard_terminal.continued = 0;
            return typed_continued;
        }
        unsigned char byte = 0;
        ssize_t const got = ::read(fd, &byte, 1);
        if (got == 1) {
            tcflag_t const input = keyboard_terminal.saved.c_iflag;
            if (byte == '\r' && (input & IGNCR) != 0) {
                continue;
            }
            return byte == '\r' && (input & ICRNL) != 0 ? '\n' : byte;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Left non-blocking by whoever opened it. The wait goes on
            // after an interruption, so it looks for a continue every
            // 100 ms: the prompt comes back then, not at the next key.
            wait_readable(fd, 100);
        } else if (got == 0 || errno != EINTR) {
            return -1;
        }
    }
}

int continues() { return keyboard_terminal.continues; }

}  // namespace frame::platform
