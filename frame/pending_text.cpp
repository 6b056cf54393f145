#include "frame/pending_text.hpp"

#include <cerrno>

#include "frame/platform.hpp"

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
        std::size_t const from = text->begin.load();
        std::size_t const to = text->end.load();
        if (from < to) {
            text->begin.store(from + platform::write_patiently(text->fd, text->buffer + from,
                                                               to - from, patience_ms));
        }
    }
    errno = saved_errno;
}

}  // namespace frame::detail
