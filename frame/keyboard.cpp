#include "frame/keyboard.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>

#include "frame/pending_text.hpp"

namespace frame {

namespace {

// The terminal state lives here rather than in the keyboard object because
// the signal handlers need it. One program has one standard input.
struct terminal_state {
    int fd = -1;
    termios saved{};                    // the user's settings
    termios current{};                  // the mode the program has set
    volatile sig_atomic_t changed = 0;  // `current` is in force
};

terminal_state state;

// SIGPIPE too: with the keyboard on the terminal and the figure going into a
// pipe, a reader that goes away ends the program in the middle of drawing.
constexpr std::array ending_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};

void put_back_settings()
{
    if (state.changed != 0) {
        ::tcsetattr(state.fd, TCSANOW, &state.saved);
    }
}

// SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE: settings back, then the signal's own
// default action (the handler is installed with SA_RESETHAND|SA_NODEFER).
extern "C" void on_ending_signal(int signal_number)
{
    detail::hand_over_pending_text();
    put_back_settings();
    state.changed = 0;
    ::raise(signal_number);
}

// SIGTSTP: settings back, stop for real, and on SIGCONT take the program's
// mode up again where it was.
extern "C" void on_stop_signal(int signal_number)
{
    detail::hand_over_pending_text();
    int const saved_errno = errno;
    bool const was_changed = state.changed != 0;
    put_back_settings();

    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    struct sigaction ours {};
    ::sigaction(signal_number, &default_action, &ours);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
    ::raise(signal_number);  // the process stops here until SIGCONT

    ::sigaction(signal_number, &ours, nullptr);
    if (was_changed) {
        ::tcsetattr(state.fd, TCSANOW, &state.current);
    }
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), int flags)
{
    struct sigaction previous {};
    ::sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) {
        return;  // whoever started us wants it ignored: keep it so
    }
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

void install_handlers_once()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (int const signal_number : ending_signals) {
        install(signal_number, on_ending_signal, SA_RESETHAND | SA_NODEFER);
    }
    install(SIGTSTP, on_stop_signal, SA_RESTART);
}

void set_mode(termios const& mode)
{
    install_handlers_once();
    state.current = mode;
    state.changed = 1;
    ::tcsetattr(state.fd, TCSANOW, &state.current);
}

// Quiet: no echo and no line editing, so keys typed while the figure is drawn
// are neither shown in it nor held back as an unfinished line; signals work.
termios quiet_mode(termios mode)
{
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

// Raw, for the key wait, is quiet mode and more; in all:
//  ECHO    off: the key is not shown;
//  ICANON  off: a key is delivered at once, not after Enter;
//  ISIG    off: Ctrl-C, Ctrl-Z and Ctrl-\ are keys, not signals;
//  IEXTEN  off: Ctrl-V and Ctrl-O are keys too;
//  IXON    off: Ctrl-S and Ctrl-Q are keys, not flow control;
//  ICRNL   off: Enter is 13, as the PC keyboard gives it;
//  BRKINT, INPCK, ISTRIP off: a break is no signal, bytes keep all 8 bits;
//  VMIN 1, VTIME 0: read waits for one byte, however long it takes.
// Output processing is left as it is: nothing is written during the wait.
termios raw_mode(termios mode)
{
    mode = quiet_mode(mode);
    mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ISIG);
    return mode;
}

// How long the rest of an escape sequence may take to arrive after its first
// byte; a lone Esc is told from a function key by this.
constexpr int sequence_timeout_ms = 50;

int read_byte(int fd)
{
    unsigned char byte = 0;
    return read_some(fd, &byte, 1) == 1 ? byte : -1;
}

int read_byte_soon(int fd, int timeout_ms)
{
    pollfd ready{fd, POLLIN, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, timeout_ms);
    } while (polled < 0 && errno == EINTR);
    return polled > 0 ? read_byte(fd) : -1;
}

// Consumes the rest of an escape sequence whose Esc has been read.
// CSI (Esc [ ... final byte 0x40-0x7E), SS3 (Esc O x) or Alt with a key.
void consume_sequence(int fd, int second)
{
    if (second == '[') {
        for (int byte = read_byte_soon(fd, sequence_timeout_ms); byte >= 0;
             byte = read_byte_soon(fd, sequence_timeout_ms)) {
            if (byte >= 0x40 && byte <= 0x7E) {
                return;
            }
        }
    } else if (second == 'O') {
        read_byte_soon(fd, sequence_timeout_ms);
    }
}

// Consumes the continuation bytes of a UTF-8 character whose lead byte has
// been read, so that none of it is left for the shell.
void consume_utf8_tail(int fd, int lead)
{
    int const tail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    for (int i = 0; i < tail; ++i) {
        if (read_byte_soon(fd, sequence_timeout_ms) < 0) {
            return;
        }
    }
}

}  // namespace

keyboard::keyboard(int fd, row_reader& reader)
    : fd_(fd), reader_(reader), terminal_(::isatty(fd) == 1)
{
    if (terminal_) {
        state.fd = fd;
        if (::tcgetattr(fd, &state.saved) != 0) {
            terminal_ = false;
        }
    }
}

keyboard::~keyboard() { restore(); }

void keyboard::after_read()
{
    if (!terminal_) {
        return;
    }
    // A line longer than the read's buffer: the rest is still in the
    // terminal's queue. It is part of the answer, not a key.
    if (reader_.line_continues()) {
        std::array<char, row_reader::buffer_size> rest{};
        for (;;) {
            long const got = read_some(fd_, rest.data(), rest.size());
            if (got <= 0 || rest[static_cast<std::size_t>(got) - 1] == '\n' ||
                static_cast<std::size_t>(got) < rest.size()) {
                break;
            }
        }
    }
    set_mode(quiet_mode(state.saved));
}

int keyboard::getch()
{
    if (!terminal_) {
        return read_byte(fd_);
    }
    set_mode(raw_mode(state.saved));
    int key = read_byte(fd_);
    if (key == 0x1B) {
        int const second = read_byte_soon(fd_, sequence_timeout_ms);
        if (second >= 0) {
            consume_sequence(fd_, second);
            key = 0;
        }
    } else if (key >= 0xC2 && key <= 0xF4) {
        consume_utf8_tail(fd_, key);
    }
    // Whatever else was typed during the wait is not for the shell.
    ::tcflush(fd_, TCIFLUSH);
    restore();
    return key;
}

void keyboard::restore()
{
    if (terminal_) {
        put_back_settings();
        state.changed = 0;
    }
}

}  // namespace frame
