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

// The way out's ticks: SIGALRM, every way_out_patience_ms, from the
// real-time interval timer, to a handler that does not
// restart the call it interrupts. A write to a terminal that waits for room
// then returns (with what it took, or EINTR), and the descriptor can stay
// blocking: O_NONBLOCK belongs to the open file, which the shell shares,
// and SIGKILL or SIGSTOP could come before it was put back. The timer and
// SIGALRM's action are the program's own, and are put back as found.
// setitimer is no call POSIX lists as async-signal-safe, but a system call
// on every system the frame runs on; the timer_* calls it lists need a
// timer made first, which macOS lacks.
struct way_out_ticks {
    struct sigaction tick {};  // zeros but for its handler, set at the start
    struct sigaction alarm_before {};
    itimerval timer_before{};
    std::sig_atomic_t volatile on = 0;
    std::sig_atomic_t volatile count = 0;  // ticks so far
};

way_out_ticks ticks;

// Waits until the descriptor is ready, at most `timeout_ms` milliseconds
// (negative: as long as it takes); true when it is (an error or the end of
// input count: the next call does not wait). A tick of the way out's ends
// the wait too. Async-signal-safe.
//
// select, not poll: macOS's poll cannot watch a terminal (it answers
// POLLNVAL at once), and select can on every system. Only a descriptor past
// select's set, which the standard descriptors never are, goes to poll.
// Cold: only a descriptor that takes or gives nothing yet waits here.
[[gnu::cold]] bool wait_until_ready(int fd, ready_for what, int timeout_ms)
{
    if (fd >= FD_SETSIZE) {
        pollfd ready{fd, static_cast<short>(what == ready_for::reading ? POLLIN : POLLOUT), 0};
        int polled = 0;
        do {
            polled = ::poll(&ready, 1, timeout_ms);
        } while (polled < 0 && errno == EINTR && ticks.on == 0);
        return polled > 0;
    }
    for (;;) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval limit{};
        limit.tv_sec = timeout_ms / 1000;
        limit.tv_usec = static_cast<decltype(limit.tv_usec)>(timeout_ms % 1000) * 1000;
        int const selected = ::select(fd + 1, what == ready_for::reading ? &set : nullptr,
                                      what == ready_for::writing ? &set : nullptr, nullptr,
                                      timeout_ms < 0 ? nullptr : &limit);
        if (selected >= 0 || errno != EINTR || ticks.on != 0) {
            return selected > 0;
        }
    }
}

// A SIGALRM that a process sends meanwhile counts as a tick too: the way
// out is under way, and the first ending signal decides.
extern "C" [[gnu::cold]] void on_tick(int /*signal_number*/) { ticks.count = ticks.count + 1; }

// Starts the ticks; false when they were on already (whoever started them
// stops them).
[[gnu::cold]] bool start_ticks()
{
    if (ticks.on != 0) {
        return false;
    }
    ticks.tick.sa_handler = on_tick;
    ::sigaction(SIGALRM, &ticks.tick, &ticks.alarm_before);
    constexpr long patience_us = way_out_patience_ms * 1000L;
    static constexpr itimerval period{{0, patience_us}, {0, patience_us}};
    ::setitimer(ITIMER_REAL, &period, &ticks.timer_before);
    ticks.on = 1;
    return true;
}

// The timer and SIGALRM's action as they were. The timer first: no tick
// comes after it, and none is left pending, as SIGALRM is not blocked
// while the ticks are on (or blocked for good, and then none is ever
// delivered).
[[gnu::cold]] void stop_ticks()
{
    if (ticks.on == 0) {
        return;
    }
    static constexpr itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &ticks.alarm_before, nullptr);
    ::setitimer(ITIMER_REAL, &ticks.timer_before, nullptr);
    ticks.on = 0;
}

}  // namespace

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

// Cold: asked once, at the start.
[[gnu::cold]] bool same_terminal(int a, int b)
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
// room), so the ticks interrupt it: the writes go on until the terminal has
// taken nothing from one tick to the next (100 to 200 ms), or the time is
// up. One that the opener of the descriptor left non-blocking is waited for
// instead, `patience_ms` at a time.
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
    // The ticks come every way_out_patience_ms: the last write may take
    // that much past the deadline.
    long long const deadline = milliseconds_now() + way_out_limit_ms - way_out_patience_ms;
    std::sig_atomic_t taken_at = ticks.count;  // the tick count when the last bytes went
    std::size_t from = 0;
    while (from < size && milliseconds_now() < deadline) {
        ssize_t const written = ::write(fd, data + from, size - from);
        if (written > 0) {
            from += static_cast<std::size_t>(written);
            taken_at = ticks.count;
            continue;
        }
        bool const not_yet =
            written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
        // An error, or nothing taken for a whole tick's time at least.
        if (!not_yet || ticks.count - taken_at >= 2) {
            break;
        }
        if (errno != EINTR) {
            wait_until_ready(fd, ready_for::writing, patience_ms);
        }
    }
    if (started) {
        stop_ticks();
    }
    ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return from;
}

[[gnu::cold]] void interrupt_writes() noexcept { start_ticks(); }

[[gnu::cold]] void stop_interrupting_writes() noexcept { stop_ticks(); }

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
