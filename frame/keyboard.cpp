#include "frame/keyboard.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "frame/pending_text.hpp"

namespace frame {

namespace {

// What a signal does to a program that has set a terminal mode.
enum class signal_role {
    // The default action ends the process (with a core dump for some): the
    // user's settings come back, then the signal ends the program by its
    // default action, so that the shell still sees the cause (status 128+N,
    // the core where the default dumps one).
    ending,
    // The default action stops the process: the user's settings come back,
    // then the program stops for real.
    stopping,
    // The process goes on after a stop: the program's mode is set again if
    // the program is in the terminal's foreground.
    continuing,
};

struct handled_signal {
    int number;
    signal_role role;
};

// The signals the keyboard handles, all in one place. The real-time signals
// (SIGRTMIN to SIGRTMAX, ending too) follow them: their numbers are known
// only when the program runs.
constexpr std::array handled_signals = {
    handled_signal{SIGHUP, signal_role::ending},
    handled_signal{SIGINT, signal_role::ending},
    handled_signal{SIGQUIT, signal_role::ending},
    handled_signal{SIGILL, signal_role::ending},
    handled_signal{SIGTRAP, signal_role::ending},
    handled_signal{SIGABRT, signal_role::ending},
    handled_signal{SIGBUS, signal_role::ending},
    handled_signal{SIGFPE, signal_role::ending},
    handled_signal{SIGUSR1, signal_role::ending},
    handled_signal{SIGSEGV, signal_role::ending},
    handled_signal{SIGUSR2, signal_role::ending},
    // With the keyboard on the terminal and the figure going into a pipe, a
    // reader that goes away ends the program in the middle of drawing.
    handled_signal{SIGPIPE, signal_role::ending},
    handled_signal{SIGALRM, signal_role::ending},
    handled_signal{SIGTERM, signal_role::ending},
#ifdef SIGSTKFLT
    handled_signal{SIGSTKFLT, signal_role::ending},
#endif
    handled_signal{SIGXCPU, signal_role::ending},
    handled_signal{SIGXFSZ, signal_role::ending},
    handled_signal{SIGVTALRM, signal_role::ending},
    handled_signal{SIGPROF, signal_role::ending},
    handled_signal{SIGPOLL, signal_role::ending},
#ifdef SIGPWR
    handled_signal{SIGPWR, signal_role::ending},
#endif
    handled_signal{SIGSYS, signal_role::ending},
    handled_signal{SIGTSTP, signal_role::stopping},
    handled_signal{SIGTTIN, signal_role::stopping},
    handled_signal{SIGTTOU, signal_role::stopping},
    handled_signal{SIGCONT, signal_role::continuing},
};

template <class Visit>
void for_each_handled_signal(Visit visit)
{
    for (handled_signal const& handled : handled_signals) {
        visit(handled.number, handled.role);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        visit(number, signal_role::ending);
    }
}

// The terminal state lives here rather than in the keyboard object because
// the signal handlers need it. One program has one standard input.
//
// `mode` and the two flags change only with the handled signals blocked
// (mode_change below), and the handlers block them all too, so a handler
// always sees one whole mode and flags that agree with it.
struct terminal_state {
    int fd = -1;
    termios saved{};                     // the user's settings
    termios mode{};                      // the mode the program wants
    volatile sig_atomic_t has_mode = 0;  // the program wants `mode`
    volatile sig_atomic_t applied = 0;   // a mode of the program's is in force
    sigset_t handled{};                  // every handled signal
};

terminal_state state;

// The actions found at the start, by signal number. Apart from the state
// (whose descriptor starts at -1), so that these start as zeros that the
// program file need not carry.
struct sigaction actions_found[NSIG];

// The program is in the terminal's foreground process group, or the terminal
// is not its controlling terminal, where no job control applies.
bool in_foreground()
{
    pid_t const group = ::tcgetpgrp(state.fd);
    return group < 0 || group == ::getpgrp();
}

// The user's settings back, if a mode of the program's is in force.
void put_back_settings()
{
    if (state.applied != 0) {
        ::tcsetattr(state.fd, TCSANOW, &state.saved);
        state.applied = 0;
    }
}

// The program's mode on the terminal, if it wants one and is in the
// foreground. In the background it leaves the terminal alone: the shell
// or another job is using it. The mode is taken up when the program is
// brought back (SIGCONT), or when it reads a key, which stops a background
// reader until then.
void take_up_mode()
{
    if (state.has_mode != 0 && in_foreground()) {
        ::tcsetattr(state.fd, TCSANOW, &state.mode);
        state.applied = 1;
    }
}

// Sets the signal's default action and sends it to the program.
void take_default_action(int signal_number)
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal_number);
}

// The way out. A handler that was there before the keyboard's (a sanitizer's
// crash report) still runs, after the settings are back; if it returns, the
// default action ends the program.
extern "C" void on_ending_signal(int signal_number, siginfo_t* info, void* context)
{
    detail::hand_over_pending_text();
    put_back_settings();
    struct sigaction const& before = actions_found[signal_number];
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        if (before.sa_sigaction != nullptr) {
            before.sa_sigaction(signal_number, info, context);
        }
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
               before.sa_handler != nullptr) {
        before.sa_handler(signal_number);
    }
    take_default_action(signal_number);
}

// A stop (Ctrl-Z; a background read or mode change). The program stops
// inside the handler; SIGCONT, blocked here, runs its own handler as soon as
// this one returns.
extern "C" void on_stopping_signal(int signal_number, siginfo_t* /*info*/, void* /*context*/)
{
    int const saved_errno = errno;
    detail::hand_over_pending_text();
    put_back_settings();
    struct sigaction ours {};
    ::sigaction(signal_number, nullptr, &ours);
    take_default_action(signal_number);  // the process stops here until continued
    ::sigaction(signal_number, &ours, nullptr);
    errno = saved_errno;
}

// The way back, whatever stopped the program (SIGSTOP cannot be caught):
// the mode again, when the program continues in the foreground.
extern "C" void on_continuing_signal(int /*signal_number*/, siginfo_t* /*info*/, void* /*context*/)
{
    int const saved_errno = errno;
    take_up_mode();
    errno = saved_errno;
}

void install(int signal_number, signal_role role)
{
    struct sigaction& before = actions_found[signal_number];
    ::sigaction(signal_number, nullptr, &before);
    // Whoever started the program wants an ignored signal ignored: it stays
    // so. SIGCONT is the exception: ignoring it does not keep a process
    // stopped, so its handler only adds the mode.
    if (before.sa_handler == SIG_IGN && role != signal_role::continuing) {
        return;
    }
    struct sigaction action {};
    switch (role) {
    case signal_role::ending: action.sa_sigaction = on_ending_signal; break;
    case signal_role::stopping: action.sa_sigaction = on_stopping_signal; break;
    case signal_role::continuing: action.sa_sigaction = on_continuing_signal; break;
    }
    // SA_ONSTACK: on the alternate stack, where one is set up (a sanitizer's,
    // for a crash from a stack overflow).
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    action.sa_mask = state.handled;
    ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_signal_handlers()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    sigemptyset(&state.handled);
    for_each_handled_signal(
        [](int signal_number, signal_role) { sigaddset(&state.handled, signal_number); });
    for_each_handled_signal(install);
}

namespace {

// The handled signals are held back while the mode and its flags change.
class mode_change {
public:
    mode_change() { ::sigprocmask(SIG_BLOCK, &state.handled, &before_); }
    mode_change(mode_change const&) = delete;
    mode_change& operator=(mode_change const&) = delete;
    ~mode_change() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_{};
};

void set_mode(termios const& mode)
{
    install_signal_handlers();
    mode_change const holding;
    state.mode = mode;
    state.has_mode = 1;
    take_up_mode();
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

// How long a mouse button's release is waited for after its press: a click
// takes a tenth of that, and a button held longer is not a click.
constexpr std::chrono::milliseconds release_timeout{1000};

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

// True when the terminal already holds input to read.
bool input_waiting(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

// What an escape sequence was, as far as the key wait cares.
enum class sequence_kind { key, mouse_press, mouse_release };

// The button code of a mouse report: bits 0-1 the button (3 and no wheel
// step: a release, in the X10 encoding, which has no other way to tell it),
// bit 5 a motion, bit 6 a wheel step. Motions and wheel steps have no release.
sequence_kind mouse_report(int button, bool released)
{
    constexpr int motion = 32;
    constexpr int wheel = 64;
    if (released) {
        return sequence_kind::mouse_release;
    }
    return (button & (motion | wheel)) != 0 ? sequence_kind::key : sequence_kind::mouse_press;
}

// Consumes the rest of an escape sequence whose Esc has been read:
//  CSI, Esc [ ... final byte 0x40-0x7E; among them the mouse reports
//   Esc [ < button ; column ; row M (a press) or m (a release), and
//   Esc [ M followed by three bytes, button + 32, column and row;
//  SS3, Esc O x; or Alt with a key.
sequence_kind consume_sequence(int fd, int second)
{
    if (second == 'O') {
        read_byte_soon(fd, sequence_timeout_ms);
    }
    if (second != '[') {
        return sequence_kind::key;
    }
    bool first = true;
    bool extended_mouse = false;
    int button = 0;
    bool in_button = true;
    for (int byte = read_byte_soon(fd, sequence_timeout_ms); byte >= 0;
         byte = read_byte_soon(fd, sequence_timeout_ms), first = false) {
        if (byte >= 0x40 && byte <= 0x7E) {
            if (first && byte == 'M') {
                int const code = read_byte_soon(fd, sequence_timeout_ms) - 32;
                read_byte_soon(fd, sequence_timeout_ms);
                read_byte_soon(fd, sequence_timeout_ms);
                return code < 0 ? sequence_kind::key : mouse_report(code, (code & 0x43) == 3);
            }
            if (extended_mouse && (byte == 'M' || byte == 'm')) {
                return mouse_report(button, byte == 'm');
            }
            return sequence_kind::key;
        }
        if (first && byte == '<') {
            extended_mouse = true;
        } else if (byte == ';') {
            in_button = false;
        } else if (in_button && byte >= '0' && byte <= '9' && button < 1000) {
            button = button * 10 + (byte - '0');
        }
    }
    return sequence_kind::key;
}

// After a mouse button's press has ended the wait: consumes what follows up
// to the button's release (motions while it is held), so that the release
// does not reach the shell as text.
void consume_until_release(int fd)
{
    auto const deadline = std::chrono::steady_clock::now() + release_timeout;
    for (;;) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        int const byte = read_byte_soon(fd, static_cast<int>(left.count()));
        if (byte < 0) {
            return;
        }
        if (byte == 0x1B) {
            int const second = read_byte_soon(fd, sequence_timeout_ms);
            if (second >= 0 && consume_sequence(fd, second) == sequence_kind::mouse_release) {
                return;
            }
        }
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
    // A line longer than the read's buffer: the rest is in the terminal's
    // queue. It is part of the answer, not a key. Only what the terminal
    // already holds is taken: a line ended by Ctrl-D just at a multiple of
    // the buffer's size has no rest, and the next line typed is not part of
    // it.
    if (reader_.line_continues()) {
        std::array<char, row_reader::buffer_size> rest{};
        while (input_waiting(fd_)) {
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
    // In the background the mode waits (see take_up_mode), and the read
    // stops the program, as any background reader, until it is brought to
    // the foreground; SIGCONT then sets the mode before the read goes on.
    set_mode(raw_mode(state.saved));
    int key = read_byte(fd_);
    if (key == 0x1B) {
        int const second = read_byte_soon(fd_, sequence_timeout_ms);
        if (second >= 0) {
            if (consume_sequence(fd_, second) == sequence_kind::mouse_press) {
                consume_until_release(fd_);
            }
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
        mode_change const holding;
        state.has_mode = 0;
        put_back_settings();
    }
}

}  // namespace frame
