// The text the terminal console holds and has not yet handed to the
// terminal, where a signal handler can reach it: the bytes of the items
// whose printf has returned (`end`), from the first one not yet written
// (`begin`), and whether the console is inside a write (`writing`), in which
// case a handler that would end the program only leaves the signal's number
// (`ending_signal`) for the console to raise once its write is done (a stop
// leaves that write to go on after the continue). The
// program is one thread: the console orders its marks for the handler with
// signal fences, and the atomics are lock-free. docs/design.md ("The two
// consoles") has the reasons.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>

namespace frame::detail {

struct pending_text {
    int fd = -1;
    char const* buffer = nullptr;
    std::atomic<std::size_t> begin{0};
    std::atomic<std::size_t> end{0};
    std::atomic<bool> writing{false};
    // The first ending signal that came during the write, or 0. It stays
    // until the console has raised it: it is the one the program ends by.
    std::sig_atomic_t volatile ending_signal = 0;
};

static_assert(std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// Makes `text` the one the handlers hand over; nullptr for none. A console
// that goes away stops being watched only if it is still the one watched.
void watch_pending_text(pending_text* text) noexcept;
void unwatch_pending_text(pending_text* text) noexcept;

// Async-signal-safe: writes the text the watched console holds, as far as
// the terminal takes it without waiting long (a terminal whose output is
// stopped gets nothing), and marks it handed over. For the handlers of the
// signals that end or stop the program. `ending_signal` is the signal that
// ends the program when the handler may return and let the console finish
// the write in flight (an asynchronous signal), else 0. Returns false when
// it was left for the console, or another ending signal came first and the
// console raises that one (the handler returns at once), true when the way
// out goes on.
bool hand_over_pending_text(int ending_signal = 0) noexcept;

}  // namespace frame::detail
