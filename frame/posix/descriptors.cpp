// Reading and writing the standard descriptors: read(2), write(2), and
// poll(2) to wait for them.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "frame/output.hpp"
#include "frame/platform.hpp"

namespace frame::platform {

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool same_terminal(int a, int b)
{
    struct stat first {};
    struct stat second {};
    // st_rdev numbers the terminal device itself, so two descriptors opened separately on one
    // terminal still match.
    return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &first) == 0 &&
           ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

void write_all(int fd, char const* data, std::size_t size)
{
    while (size > 0) {
        ssize_t const written = ::write(fd, data, size);
        if (written > 0) {
            // A short write moves on by what was taken: of 10 bytes with 4 written, 6 remain for
            // the next pass.
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard output was left non-blocking by whoever opened it.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else {
            // A write that returns 0 sets no errno, so EIO is reported for it.
            throw output_error(written < 0 ? errno : EIO);
        }
    }
}

// The patience counts for each wait, not for the whole call, and an interrupted poll starts its
// wait anew. On a timeout or an error the result is the count written so far, less than size;
// nothing is thrown.
std::size_t write_patiently(int fd, char const* data, std::size_t size, int patience_ms) noexcept
{
    std::size_t from = 0;
    while (from < size) {
        pollfd ready{fd, POLLOUT, 0};
        int const polled = ::poll(&ready, 1, patience_ms);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0 || (ready.revents & POLLOUT) == 0) {
            break;
        }
        ssize_t const written = ::write(fd, data + from, size - from);
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        from += static_cast<std::size_t>(written);
    }
    return from;
}

long read_some(int fd, void* into, std::size_t size)
{
    for (;;) {
        ssize_t const got = ::read(fd, into, size);
        // 0, the end of input, goes back to the caller just as a count does; only a failed read is
        // looked at further.
        if (got >= 0) {
            return got;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLIN, 0};
            ::poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return got;
        }
    }
}

bool wait_readable(int fd, int timeout_ms)
{
    pollfd ready{fd, POLLIN, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, timeout_ms);
    } while (polled < 0 && errno == EINTR);
    // Also true on a hang-up or an error, which poll counts as an event.
    return polled > 0;
}

}  // namespace frame::platform
