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
    if (text != nullptr && ending_signal != 0) {
        int const noted = text->ending_signal;
        bool const in_flight = text->writing.load();
        // The first ending signal decides: a later one, during the write or
        // before the console raises the first, is dropped.
        if (noted != 0 && (noted != ending_signal || in_flight)) {
            errno = saved_errno;
            return false;
        }
        if (in_flight) {
            text->ending_signal = ending_signal;
            // The signal may have come just before the write started, which
            // would then wait for a terminal that takes nothing.
            platform::interrupt_writes();
            errno = saved_errno;
            return false;
        }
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
