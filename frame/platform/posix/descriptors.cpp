// Reading and writing the standard descriptors: read(2), write(2), and
// select(2) to wait for them, timed by the monotonic clock; on the way out
// a timer's SIGALRM interrupts a write that waits too long.
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "frame/platform/platform.hpp"

namespace frame::platform {

namespace {

enum class ready_for { reading, writing };

// Waits until the descriptor is ready, at most `timeout_ms` milliseconds
// (negative: as long as it takes); true when it is (an error or the end of
// input count: the next call does not wait). Async-signal-safe.
//
// select, not poll: macOS's poll cannot watch a terminal (it answers
// POLLNVAL at once), and select can on every system. Only a descriptor past
// select's set, which the standard descriptors never are, goes to poll.
bool wait_until_ready(int fd, ready_for what, int timeout_ms)
{
    // An interruption (a tick of the way out's, below) does not start the
    // time again.
    long long const deadline = timeout_ms < 0 ? -1 : milliseconds_now() + timeout_ms;
    for (int left = timeout_ms;;) {
        int done = 0;
        if (fd >= FD_SETSIZE) {
            pollfd ready{fd, static_cast<short>(what == ready_for::reading ? POLLIN : POLLOUT), 0};
            done = ::poll(&ready, 1, left);
        } else {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval limit{};
            limit.tv_sec = left / 1000;
            limit.tv_usec = static_cast<decltype(limit.tv_usec)>(left % 1000) * 1000;
            done = ::select(fd + 1, what == ready_for::reading ? &set : nullptr,
                            what == ready_for::writing ? &set : nullptr, nullptr,
                            left < 0 ? nullptr : &limit);
        }
        if (done >= 0 || errno != EINTR) {
            return done > 0;
        }
        if (deadline >= 0) {
            left = static_cast<int>(std::max(0LL, deadline - milliseconds_now()));
        }
    }
}

// The way out's ticks: SIGALRM, every way_out_patience_ms or as set before
// each write, from the real-time interval timer, to a handler that does not
// restart the call it interrupts. A write to a terminal that waits for room
// then returns (with what it took, or EINTR), and the descriptor can stay
// blocking: O_NONBLOCK belongs to the open file, which the shell shares,
// and SIGKILL or SIGSTOP could come before it was put back. The timer and
// SIGALRM's action are the program's own, and are put back as found.
// setitimer is no call POSIX lists as async-signal-safe, but a system call
// on every system the frame runs on; the timer_* calls it lists need a
// timer made first, which macOS lacks.
struct way_out_ticks {
    struct sigaction alarm_before {};
    itimerval timer_before{};
    std::sig_atomic_t volatile on = 0;
    // Ticks so far, and whether a SIGALRM that another process (or the
    // program itself) sent came meanwhile: that one is passed on.
    std::sig_atomic_t volatile count = 0;
    std::sig_atomic_t volatile sent = 0;
};

way_out_ticks ticks;

// The SIGALRM came from a process (kill, sigqueue, raise), not the timer.
bool sent_by_a_process(siginfo_t const* info)
{
    if (info == nullptr) {
        return false;
    }
#ifdef SI_TKILL
    if (info->si_code == SI_TKILL) {
        return true;
    }
#endif
    return info->si_code == SI_USER || info->si_code == SI_QUEUE;
}

extern "C" void on_tick(int /*signal_number*/, siginfo_t* info, void* /*context*/)
{
    if (sent_by_a_process(info)) {
        ticks.sent = 1;
    } else {
        ticks.count = ticks.count + 1;
    }
}

// The next tick in `first_ms`, then every way_out_patience_ms.
void tick_in(int first_ms)
{
    constexpr long patience_us = way_out_patience_ms * 1000L;
    itimerval const period{{0, patience_us},
                           {first_ms / 1000, static_cast<long>(first_ms % 1000) * 1000}};
    ::setitimer(ITIMER_REAL, &period, nullptr);
}

// Starts the ticks; false when they were on already (whoever started them
// stops them).
bool start_ticks()
{
    if (ticks.on != 0) {
        return false;
    }
    int const saved_errno = errno;
    struct sigaction tick {};
    tick.sa_sigaction = on_tick;
    tick.sa_flags = SA_SIGINFO;
    sigfillset(&tick.sa_mask);
    ::sigaction(SIGALRM, &tick, &ticks.alarm_before);
    constexpr long patience_us = way_out_patience_ms * 1000L;
    itimerval const period{{0, patience_us}, {0, patience_us}};
    ::setitimer(ITIMER_REAL, &period, &ticks.timer_before);
    ticks.on = 1;
    errno = saved_errno;
    return true;
}

// The timer and SIGALRM's action as they were; a tick still pending (where
// SIGALRM is blocked) is dropped with it: an action set to SIG_IGN drops
// the pending signal.
void stop_ticks()
{
    if (ticks.on == 0) {
        return;
    }
    int const saved_errno = errno;
    itimerval const off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGALRM, &ignore, nullptr);
    ::sigaction(SIGALRM, &ticks.alarm_before, nullptr);
    ::setitimer(ITIMER_REAL, &ticks.timer_before, nullptr);
    ticks.on = 0;
    errno = saved_errno;
}

// A SIGALRM sent while the ticks were on, again, to the program's own
// action; with the signal mask as it was (blocked in a handler: it waits).
void pass_on_sent_alarm()
{
    if (ticks.sent != 0) {
        ticks.sent = 0;
        ::raise(SIGALRM);
    }
}

}  // namespace

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool same_terminal(int a, int b)
{
    struct stat first {};
    struct stat second {};
    return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &first) == 0 &&
           ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

int write_all(int fd, char const* data, std::size_t size)
{
    return write_all(fd, data, size, nullptr);
}

int write_all(int fd, char const* data, std::size_t size, std::sig_atomic_t const volatile* ending)
{
    while (size > 0) {
        if (ending != nullptr && *ending != 0) {
            write_patiently(fd, data, size, way_out_patience_ms);
            return 0;
        }
        ssize_t const written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard output was left non-blocking by whoever opened it. A
            // signal that comes between the look at `ending` and the wait
            // must not leave the wait for ever: with `ending` to watch, it
            // is looked at again every way_out_patience_ms.
            wait_until_ready(fd, ready_for::writing, ending != nullptr ? way_out_patience_ms : -1);
        } else {
            return written < 0 ? errno : EIO;
        }
    }
    return 0;
}

// A blocking write waits until all of it fits, for ever on a terminal that
// has stopped reading (select says a terminal is writable when it has some
// room), so the ticks interrupt it: each write gets way_out_patience_ms (at
// most `patience_ms`) to take something. One that the opener of the
// descriptor left non-blocking is waited for instead.
// Cold, as all of the way out: compiled for size.
[[gnu::cold]] std::size_t write_patiently(int fd, char const* data, std::size_t size,
                                          int patience_ms) noexcept
{
    bool const started = start_ticks();
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t mask_before;
    ::sigprocmask(SIG_UNBLOCK, &alarm, &mask_before);
    long long const deadline = milliseconds_now() + way_out_limit_ms;
    std::size_t from = 0;
    for (long long left = way_out_limit_ms; from < size && left > 0;
         left = deadline - milliseconds_now()) {
        int const wait_ms = static_cast<int>(std::min<long long>(left, patience_ms));
        std::sig_atomic_t const ticks_before = ticks.count;
        tick_in(wait_ms);
        ssize_t const written = ::write(fd, data + from, size - from);
        if (written > 0) {
            from += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_until_ready(fd, ready_for::writing, wait_ms)) {
                break;
            }
        } else if (written == 0 || errno != EINTR || ticks.count != ticks_before) {
            break;  // a tick: nothing taken for the whole wait
        }
    }
    if (started) {
        stop_ticks();
    }
    ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    if (started) {
        pass_on_sent_alarm();
    }
    return from;
}

[[gnu::cold]] void interrupt_writes() noexcept { start_ticks(); }

[[gnu::cold]] void stop_interrupting_writes() noexcept
{
    stop_ticks();
    pass_on_sent_alarm();
}

long read_some(int fd, void* into, std::size_t size)
{
    for (;;) {
        ssize_t const got = ::read(fd, into, size);
        if (got >= 0) {
            return got;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_until_ready(fd, ready_for::reading, -1);
        } else if (errno != EINTR) {
            return got;
        }
    }
}

bool wait_readable(int fd, int timeout_ms)
{
    return wait_until_ready(fd, ready_for::reading, timeout_ms);
}

long long milliseconds_now()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace frame::platform
