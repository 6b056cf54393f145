// The text the terminal console holds and has not yet handed to the
// terminal, where a signal handler can reach it.
//
// The console keeps the text drawn since its last write in its buffer (the
// unfinished line, and the screen lines a wrapping row has filled before it)
// and writes it at the figure's next line feed or when the buffer is full. A
// signal that ends or stops the program in between would leave it unseen, so
// the handlers hand it over first: the bytes of the items whose printf has
// returned (`end`), from the first one not yet written (`begin`). While the
// console itself is writing (`writing`), what it writes is in flight: the
// handler cannot know how much of it the interrupted write took (writing it
// again could show it twice, leaving it would lose it), so a signal that
// ends the program only leaves its number (`ending_signal`) and returns.
// The interrupted write returns, the console finishes it with no more
// patience than the way out allows (platform::write_all) and raises the
// signal again, which then takes its way out. A stop leaves the text in
// flight alone: the write goes on after the continue. The program
// is one thread, so a handler always interrupts the drawing itself: the
// console orders its marks for the handler with signal fences, and the
// atomics only have to be whole to a handler (lock-free).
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
    // The ending signal that came during the write, or 0.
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
// it was left for the console (the handler returns at once), true when the
// way out goes on.
bool hand_over_pending_text(int ending_signal = 0) noexcept;

}  // namespace frame::detail
