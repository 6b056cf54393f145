// Reading and writing the standard descriptors: read(2), write(2), and
// select(2) to wait for them, timed by the monotonic clock.
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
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
    if (fd >= FD_SETSIZE) {
        pollfd ready{fd, static_cast<short>(what == ready_for::reading ? POLLIN : POLLOUT), 0};
        int polled = 0;
        do {
            polled = ::poll(&ready, 1, timeout_ms);
        } while (polled < 0 && errno == EINTR);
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
        if (selected >= 0 || errno != EINTR) {
            return selected > 0;
        }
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
            // Standard output was left non-blocking by whoever opened it, or
            // an ending signal's handler made it so. A signal that comes
            // between the look at `ending` and the wait must not leave the
            // wait for ever: with `ending` to watch, it is looked at again
            // every way_out_patience_ms.
            wait_until_ready(fd, ready_for::writing, ending != nullptr ? way_out_patience_ms : -1);
        } else {
            return written < 0 ? errno : EIO;
        }
    }
    return 0;
}

// Non-blocking for the time of the write: select says a terminal is
// writable when it has some room, and a blocking write of more than that
// waits until all of it fits, for ever on a terminal that has stopped
// reading. The flag belongs to the open file, which the shell may share:
// it is put back before the return.
// Cold, as all of the way out: compiled for size.
[[gnu::cold]] std::size_t write_patiently(int fd, char const* data, std::size_t size,
                                          int patience_ms) noexcept
{
    int const before = stop_blocking(fd);
    long long const deadline = milliseconds_now() + way_out_limit_ms;
    std::size_t from = 0;
    for (long long left = way_out_limit_ms; from < size && left > 0;
         left = deadline - milliseconds_now()) {
        if (!wait_until_ready(fd, ready_for::writing,
                              static_cast<int>(std::min<long long>(left, patience_ms)))) {
            break;
        }
        ssize_t const written = ::write(fd, data + from, size - from);
        if (written > 0) {
            from += static_cast<std::size_t>(written);
        } else if (written == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            break;
        }
    }
    put_back_blocking(fd, before);
    return from;
}

[[gnu::cold]] int stop_blocking(int fd) noexcept
{
    int const flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0
               ? flags
               : -1;
}

[[gnu::cold]] void put_back_blocking(int fd, int before) noexcept
{
    if (before >= 0) {
        ::fcntl(fd, F_SETFL, before);
    }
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
