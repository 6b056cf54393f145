// The signals that end, stop or continue the program: each restores the
// user's terminal settings and hands over the line the terminal console
// holds, then takes its default action.
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

#include "frame/platform/pending_text.hpp"
#include "frame/platform/platform.hpp"
#include "frame/platform/posix/terminal_state.hpp"

namespace frame::platform {

namespace {

using posix::keyboard_terminal;
using posix::put_back_settings;
using posix::take_up_mode;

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
    // the program is in the terminal's foreground; after a stop of its own
    // the settings the terminal has then are the user's.
    continuing,
};

struct handled_signal {
    int number;
    signal_role role;
};

// The signals the keyboard handles, all in one place. The real-time signals
// (SIGRTMIN to SIGRTMAX, ending too) follow them: their numbers are known
// only when the program runs on some systems. Each signal that POSIX does
// not define is there only where the system has it (SIGSTKFLT and SIGPWR on
// Linux, SIGEMT on the BSDs and macOS), and so is SIGPOLL, which POSIX marks
// obsolescent and macOS and FreeBSD lack.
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
#ifdef SIGPOLL
    handled_signal{SIGPOLL, signal_role::ending},
#endif
#ifdef SIGPWR
    handled_signal{SIGPWR, signal_role::ending},
#endif
    handled_signal{SIGSYS, signal_role::ending},
#ifdef SIGEMT
    handled_signal{SIGEMT, signal_role::ending},
#endif
    handled_signal{SIGTSTP, signal_role::stopping},
    handled_signal{SIGTTIN, signal_role::stopping},
    handled_signal{SIGTTOU, signal_role::stopping},
    handled_signal{SIGCONT, signal_role::continuing},
};

// The highest signal number handled, which bounds the table of the actions
// found at the start. The real-time signals' highest, SIGRTMAX, is a
// constant on some systems, and then it may lie beyond NSIG (FreeBSD: 126,
// and NSIG 32); on others it is a value the C library gives at run time
// (glibc, musl), and there NSIG counts every signal, the real-time ones
// too. Systems without real-time signals (macOS) have neither.
constexpr int highest_fixed_signal = [] {
    int highest = 0;
    for (handled_signal const& handled : handled_signals) {
        highest = std::max(highest, handled.number);
    }
    return highest;
}();
#if defined(SIGRTMIN) && defined(SIGRTMAX)
constexpr int highest_real_time_signal = __builtin_constant_p(SIGRTMAX) ? SIGRTMAX : NSIG - 1;
#else
constexpr int highest_real_time_signal = 0;
#endif
constexpr int highest_signal = std::max(highest_fixed_signal, highest_real_time_signal);

template <class Visit>
void for_each_handled_signal(Visit visit)
{
    for (handled_signal const& handled : handled_signals) {
        visit(handled.number, handled.role);
    }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int number = SIGRTMIN; number <= SIGRTMAX && number <= highest_signal; ++number) {
        visit(number, signal_role::ending);
    }
#endif
}

// The actions found at the start, by signal number. Apart from the state
// (whose descriptor starts at -1), so that these start as zeros that the
// program file need not carry.
struct sigaction actions_found[highest_signal + 1];

// Sets the signal's default action and lets it take its course, once. The
// handler runs with the signal blocked, so the raised signal waits, joined
// by any of the same number that arrived meanwhile (a burst of them is one
// pending signal), until it is unblocked: then it is delivered once. Raised
// after the unblock instead, it would stop the program a second time after
// the first continue, when the burst's pending one was what stopped it.
void take_default_action(int signal_number)
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::raise(signal_number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

// The way out. A handler that was there before the keyboard's (a sanitizer's
// crash report) still runs, after the settings are back; if it returns, the
// default action ends the program.
extern "C" void on_ending_signal(int signal_number, siginfo_t* info, void* context)
{
    // A signal the program's own instruction caused is not waited for: the
    // handler cannot return to that instruction.
    bool const caused_here = signal_number == SIGSEGV || signal_number == SIGBUS ||
                             signal_number == SIGILL || signal_number == SIGFPE ||
                             signal_number == SIGTRAP || signal_number == SIGSYS ||
                             signal_number == SIGABRT;
    if (!detail::hand_over_pending_text(caused_here ? 0 : signal_number)) {
        return;  // the console finishes its write, then raises it again
    }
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
    keyboard_terminal.stopped = 1;
    take_default_action(signal_number);  // the process stops here until continued
    ::sigaction(signal_number, &ours, nullptr);
    errno = saved_errno;
}

// The way back, whatever stopped the program (SIGSTOP cannot be caught):
// the mode again, when the program continues in the foreground. After a
// stop of its own (the user's settings were put back then) the terminal's
// settings now are the user's, changed at the shell perhaps, and the read
// of the answer shows its prompt again: the shell has written on the
// screen. A continue without such a stop (SIGCONT alone, or SIGSTOP's,
// which leaves the mode on the terminal), or one in the background, where
// the screen and the settings are the shell's, does neither; the stop
// counts until a continue in the foreground. Every continue is counted: the
// terminal console takes up the output settings again (its line ends), in
// the background too, where it goes on drawing.
extern "C" void on_continuing_signal(int /*signal_number*/, siginfo_t* /*info*/, void* /*context*/)
{
    int const saved_errno = errno;
    keyboard_terminal.continues = keyboard_terminal.continues + 1;
    if (keyboard_terminal.stopped != 0 && posix::in_foreground()) {
        keyboard_terminal.stopped = 0;
        posix::take_settings_as_found();
        keyboard_terminal.continued = 1;
    }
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
    // for a crash from a stack overflow). No SA_RESTART: a call the signal
    // interrupts returns, and every call of the frame's that can wait goes
    // on after an interruption itself but two, which need it. The write in
    // flight that an ending signal lets finish (pending_text.hpp) would
    // otherwise wait for ever on a terminal whose output is stopped; and
    // the frame's read of the answer (typed_line.hpp) shows the prompt again
    // after a stop and continue.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_mask = keyboard_terminal.handled;
    ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_ways_out()
{
    sigemptyset(&keyboard_terminal.handled);
    for_each_handled_signal([](int signal_number, signal_role) {
        sigaddset(&keyboard_terminal.handled, signal_number);
    });
    for_each_handled_signal(install);
}

}  // namespace frame::platform
