#include "frame/platform/pending_text.hpp"

#include <cerrno>

#include "frame/platform/platform.hpp"

namespace frame::detail {

namespace {

std::atomic<pending_text*> watched{nullptr};

}  // namespace

void watch_pending_text(pending_text* text) noexcept { watched.store(text); }

void unwatch_pending_text(pending_text* text) noexcept
{
    watched.compare_exchange_strong(text, nullptr);
}

bool hand_over_pending_text(int ending_signal) noexcept
{
    int const saved_errno = errno;
    pending_text* const text = watched.load();
    if (text != nullptr && text->writing.load() && ending_signal != 0) {
        text->ending_signal = ending_signal;
        // The signal may have come just before the write started, which would
        // then wait for a terminal that takes nothing.
        if (text->blocking_before < 0) {
            text->blocking_before = platform::stop_blocking(text->fd);
        }
        errno = saved_errno;
        return false;
    }
    if (text != nullptr && !text->writing.load()) {
        std::size_t const from = text->begin.load();
        std::size_t const to = text->end.load();
        if (from < to) {
            text->begin.store(from + platform::write_patiently(text->fd, text->buffer + from,
                                                               to - from,
                                                               platform::way_out_patience_ms));
        }
    }
    errno = saved_errno;
    return true;
}

}  // namespace frame::detail
