#include "frame/pending_text.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace frame::detail {

namespace {

std::atomic<pending_text*> watched{nullptr};

// How long the handler waits for the terminal to take more text. A terminal
// that takes nothing for this long (its output stopped with Ctrl-S, say)
// must not keep the program from ending.
constexpr int patience_ms = 100;

}  // namespace

void watch_pending_text(pending_text* text) noexcept { watched.store(text); }

void unwatch_pending_text(pending_text* text) noexcept
{
    watched.compare_exchange_strong(text, nullptr);
}

void hand_over_pending_text() noexcept
{
    int const saved_errno = errno;
    pending_text* const text = watched.load();
    if (text != nullptr && !text->writing.load()) {
        std::size_t from = text->begin.load();
        std::size_t const to = text->end.load();
        while (from < to) {
            pollfd ready{text->fd, POLLOUT, 0};
            int const polled = ::poll(&ready, 1, patience_ms);
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            if (polled <= 0 || (ready.revents & POLLOUT) == 0) {
                break;
            }
            ssize_t const written = ::write(text->fd, text->buffer + from, to - from);
            if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (written <= 0) {
                break;
            }
            from += static_cast<std::size_t>(written);
            text->begin.store(from);
        }
    }
    errno = saved_errno;
}

}  // namespace frame::detail
