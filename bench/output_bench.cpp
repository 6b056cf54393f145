// The output path in process: bytes per second of the hot formats and of
// whole figures' loops, written by the stream console into /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "frame/console.hpp"

namespace {

// A stream console's state on /dev/null, alive for one benchmark.
class discarding_sink {
public:
    discarding_sink()
        : fd_(::open("/dev/null", O_WRONLY)),
          buffer_(frame::stream_state::buffer_size),
          state_{fd_, buffer_.data(), buffer_.data()}
    {
    }
    // A copy would close the same descriptor twice and its state would still point into the other
    // object's buffer.
    discarding_sink(discarding_sink const&) = delete;
    discarding_sink& operator=(discarding_sink const&) = delete;
    ~discarding_sink() { ::close(fd_); }

    frame::stream_state& state() { return state_; }

private:
    int fd_;
    std::vector<char> buffer_;
    // Declared last because members are built in declaration order and this one takes the
    // descriptor and pointers into the buffer. The vector must not be resized afterwards, or those
    // pointers would dangle.
    frame::stream_state state_;
};

// The number of bytes one run of `draw(out)` writes, counted in a memory file.
template <class Draw>
std::int64_t bytes_of(Draw draw)
{
    int const fd = ::memfd_create("figure", 0);
    std::vector<char> buffer(frame::stream_state::buffer_size);
    frame::stream_state state{fd, buffer.data(), buffer.data()};
    {
        frame::stream_console out(state);
        draw(out);
    }
    // Text still in the buffer is not yet part of the file, so the flush has to come before the
    // size is read.
    state.flush();
    struct stat info {};
    ::fstat(fd, &info);
    ::close(fd);
    return info.st_size;
}

// Runs `items(out, i)` for i = 0, 1, ... in batches of 1024 calls.
template <class Items>
void run_items(benchmark::State& state, Items items)
{
    // Opened once outside the timed loop, so iterations pay for a new console but not for opening
    // the device or allocating the buffer.
    discarding_sink sink;
    for (auto _ : state) {
        frame::stream_console out(sink.state());
        for (int i = 0; i < 1024; ++i) {
            items(out, i);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

// The byte count is worked out by hand in each caller and must match what its 1024 calls write, or
// the reported throughput is wrong.
void per_call_bytes(benchmark::State& state, std::int64_t bytes_per_batch)
{
    state.SetBytesProcessed(state.iterations() * bytes_per_batch);
}

void BM_format_3d_small(benchmark::State& state)
{
    run_items(state, [](auto& out, int i) { out.printf("%3d", i % 100); });
    per_call_bytes(state, std::int64_t{3} * 1024);
}
BENCHMARK(BM_format_3d_small);

void BM_format_3d_five_digits(benchmark::State& state)
{
    // The values run from 10000 to 11023. A width is only a minimum, so each call writes five
    // bytes despite the 3.
    run_items(state, [](auto& out, int i) { out.printf("%3d", 10000 + i); });
    per_call_bytes(state, std::int64_t{5} * 1024);
}
BENCHMARK(BM_format_3d_five_digits);

void BM_format_2d(benchmark::State& state)
{
    run_items(state, [](auto& out, int i) { out.printf("%2d", i % 100); });
    per_call_bytes(state, std::int64_t{2} * 1024);
}
BENCHMARK(BM_format_2d);

void BM_format_5d(benchmark::State& state)
{
    run_items(state, [](auto& out, int i) { out.printf("%5d", 30000 + i); });
    per_call_bytes(state, std::int64_t{5} * 1024);
}
BENCHMARK(BM_format_5d);

void BM_format_d(benchmark::State& state)
{
    run_items(state, [](auto& out, int i) { out.printf("%d", 1000 + i); });
    per_call_bytes(state, std::int64_t{4} * 1024);
}
BENCHMARK(BM_format_d);

void BM_format_3c(benchmark::State& state)
{
    run_items(state, [](auto& out, int i) { out.printf("%3c", 65 + i % 26); });
    per_call_bytes(state, std::int64_t{3} * 1024);
}
BENCHMARK(BM_format_3c);

void BM_format_indent_narrow(benchmark::State& state)
{
    // The width runs from 37 down to 1 as i % 13 goes from 0 to 12, so it stays positive here.
    run_items(state, [](auto& out, int i) { out.printf("%*s", 40 - 3 * (i % 13 + 1), " "); });
    std::int64_t per_batch = 0;
    for (int i = 0; i < 1024; ++i) {
        per_batch += 40 - 3 * (i % 13 + 1);
    }
    per_call_bytes(state, per_batch);
}
BENCHMARK(BM_format_indent_narrow);

void BM_format_indent_wide(benchmark::State& state)
{
    discarding_sink sink;
    for (auto _ : state) {
        frame::stream_console out(sink.state());
        // A negative width passed for the star means left-justified in 32768 columns: the blank
        // itself, then 32767 of padding.
        out.printf("%*s", -32768, " ");
    }
    state.SetBytesProcessed(state.iterations() * 32768);
}
BENCHMARK(BM_format_indent_wide);

// Whole figures: the loops of number_rhombus and countdown_rows for a row
// count given as the argument.
template <class Console>
void number_rhombus(Console& out, int n)
{
    for (int i = 1; i <= 2 * n - 1; ++i) {
        // The row's peak number rises to n and falls again: for n = 3 it is 1, 2, 3, 2, 1.
        int const m = n >= i ? i : 2 * n - i;
        // From m = 14 on the width is negative (40 - 42 = -2), which pads on the right to its
        // absolute value, so the indent widens again.
        out.printf("%*s", 40 - 3 * m, " ");
        int j = m;
        for (int k = 1; k <= 2 * m - 1; ++k) {
            out.printf("%3d", std::abs(j));
            // Steps from 1 straight to -2, so that 1 is printed once: m = 3 gives 3 2 1 2 3.
            if (j == 1) {
                j = -1;
            }
            --j;
        }
        out.printf("\n");
    }
}

void BM_figure_number_rhombus(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    discarding_sink sink;
    for (auto _ : state) {
        frame::stream_console out(sink.state());
        number_rhombus(out, n);
    }
    // The figure is drawn once more into a memory file after the timed loop, so counting its bytes
    // does not add to the measured time.
    state.SetBytesProcessed(state.iterations() *
                            bytes_of([n](auto& out) { number_rhombus(out, n); }));
}
BENCHMARK(BM_figure_number_rhombus)->Arg(100)->Arg(1000);

template <class Console>
void countdown_rows(Console& out, int n)
{
    int x = 0;
    for (int i = 1; i <= n; ++i) {
        // Holds the row's first number: 0, 2, 5, 9 for rows 1 to 4. Row 3 prints 5 4 3, and row 4
        // starts at 9 and ends at 6, just above it.
        x = i == 1 ? 0 : x + i;
        int v = x;
        for (int j = 1; j <= i; ++j) {
            out.printf("%5d", v);
            --v;
        }
        out.printf("\n\n");
    }
}

void BM_figure_countdown_rows(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    discarding_sink sink;
    for (auto _ : state) {
        frame::stream_console out(sink.state());
        countdown_rows(out, n);
    }
    // Measured rather than computed, since cells outgrow their five columns in larger figures: row
    // 1000 starts at 500499.
    state.SetBytesProcessed(state.iterations() *
                            bytes_of([n](auto& out) { countdown_rows(out, n); }));
}
BENCHMARK(BM_figure_countdown_rows)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
