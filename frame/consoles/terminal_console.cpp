#include "frame/consoles/terminal_console.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "frame/platform/platform.hpp"

namespace frame {

terminal_setup terminal_setup::of(int fd, glyph_table const& glyphs)
{
    platform::terminal_output const output = platform::prepare_terminal_output(fd);
    terminal_setup setup;
    setup.clear = output.clear;
    setup.adds_cr = output.adds_cr;
    setup.glyphs = &glyphs;
    return setup;
}

// The terminal path: every character passes the column count, so that the
// screen wraps at column 80 whatever the terminal's own width is.

terminal_console::terminal_console(int fd, terminal_setup const& setup)
    : fd_(fd), setup_(setup), adds_cr_(setup.adds_cr)
{
    held_.fd = fd;
    held_.buffer = buffer_;
    detail::watch_pending_text(&held_);
}

terminal_console::~terminal_console()
{
    // Nowhere to tell a failure: the program is at its end.
    static_cast<void>(write_held());
    detail::unwatch_pending_text(&held_);
}

void terminal_console::clrscr()
{
    flush();
    if (!setup_.clear.empty()) {
        stop_if_failed(platform::write_all(fd_, setup_.clear.data(), setup_.clear.size()));
        column_ = 0;
    }
}

void terminal_console::echoed(bool new_line, std::size_t characters)
{
    if (new_line) {
        column_ = 0;
    }
    column_ = static_cast<int>((static_cast<std::size_t>(column_) + characters) % screen_columns);
}

void terminal_console::echo_typed(std::string_view bytes, int columns)
{
    put_raw(bytes);
    if (columns > 0) {
        advance();
    }
    held_.end.store(used_, std::memory_order_release);
}

void terminal_console::echo_line_end()
{
    store_line_end();
    held_.end.store(used_, std::memory_order_release);
}

void terminal_console::erase_typed(int columns)
{
    // Up a line, to its last column, and blank from there: the cursor is
    // then where the wrap at column 80 found it.
    constexpr std::string_view back_over_line_start = "\x1b[A\x1b[80G\x1b[K";
    for (; columns > 0; --columns) {
        if (column_ > 0) {
            put_raw("\b \b");
            --column_;
        } else if (!setup_.clear.empty()) {
            put_raw(back_over_line_start);
            column_ = screen_columns - 1;
        } else {
            break;
        }
    }
    held_.end.store(used_, std::memory_order_release);
}

void terminal_console::restart_line()
{
    put_raw(setup_.clear.empty() ? std::string_view("\r") : std::string_view("\r\x1b[K"));
    column_ = 0;
    held_.end.store(used_, std::memory_order_release);
}

void terminal_console::put_raw(std::string_view bytes)
{
    room(bytes.size());
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void terminal_console::flush() { stop_if_failed(write_held()); }

void terminal_console::stop_if_failed(int error) const
{
    if (error != 0 && !setup_.copy_only) {
        write_failed(error);
    }
}

int terminal_console::write_held()
{
    // The handlers run on this thread, between any two of its instructions,
    // so the order the compiler keeps is the order they see: the signal
    // fences hold the marks in place, and no bus-locking store is needed at
    // every line end. From the first fence on, a handler leaves the text
    // alone: it is in flight.
    held_.writing.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::size_t const from = held_.begin.load(std::memory_order_relaxed);
    std::size_t const to = used_;
    used_ = 0;
    held_.begin.store(0, std::memory_order_relaxed);
    held_.end.store(0, std::memory_order_relaxed);
    struct landed {
        detail::pending_text& held;
        ~landed()
        {
            std::atomic_signal_fence(std::memory_order_seq_cst);
            held.writing.store(false, std::memory_order_relaxed);
        }
    };
    int error = 0;
    {
        landed const guard{held_};
        if (to > from) {
            error = platform::write_all(fd_, buffer_ + from, to - from, &held_.ending_signal);
        }
    }
    // A signal that ends the program came during the write, which is done:
    // now it takes its way out. It is noted until then, so that one coming
    // after it is dropped.
    if (int const ending = held_.ending_signal; ending != 0) [[unlikely]] {
        platform::stop_interrupting_writes();
        std::raise(ending);
        held_.ending_signal = 0;
    }
    return error;
}

void terminal_console::room(std::size_t bytes)
{
    if (used_ + bytes > sizeof buffer_) {
        flush();
    }
}

// The line feeds of one item ("\n\n", or a prompt that starts and ends with
// one) go out in one write, after the last of them, as stdio's line
// buffering writes them; the text after the last one waits.
void terminal_console::put_text(std::string_view text)
{
    std::size_t const last = text.rfind('\n');
    if (last != std::string_view::npos) {
        std::string_view lines(text.data(), last + 1);
        for (std::size_t end = lines.find('\n'); end != std::string_view::npos;
             end = lines.find('\n')) {
            put_columns(lines.data(), end);
            store_line_end();
            lines.remove_prefix(end + 1);
        }
        flush();
        text.remove_prefix(last + 1);
    }
    put_columns(text.data(), text.size());
}

void terminal_console::put_int(int value, int width, bool space_after)
{
    // Most items are a small number that ends before the line does: stored
    // as the stream console stores it. The bytes stored past a number that
    // does not fit are left unused, and the long way writes it again.
    static_assert(widest_number_field <= 8, "one 8-byte store of blanks pads any number field");
    auto const small = static_cast<unsigned>(value);
    if (small >= detail::small_numbers_filled && small < detail::small_number_count) [[unlikely]] {
        detail::fill_small_numbers(small);
    }
    if (small < detail::small_number_count && used_ + 16 <= sizeof buffer_) [[likely]] {
        char* const p = buffer_ + used_;
        std::memcpy(p, "        ", 8);
        char* end = detail::store_small_digits(p, small, width);
        if (space_after) {
            *end++ = ' ';
        }
        auto const columns = static_cast<int>(end - p);
        if (column_ + columns < screen_columns) {
            used_ += static_cast<std::size_t>(columns);
            column_ += columns;
            return;
        }
    }
    put_long_int(value, width, space_after);
}

void terminal_console::put_long_int(int value, int width, bool space_after)
{
    // The whole item, padding and space included, is one run of columns.
    char item[32];
    char* const end = item + sizeof item - 1;
    char* begin = to_decimal(value, end);
    while (end - begin < width) {
        *--begin = ' ';
    }
    auto size = static_cast<std::size_t>(end - begin);
    if (space_after) {
        *end = ' ';
        ++size;
    }
    put_columns(begin, size);
}

void terminal_console::put_code(unsigned char code, int spaces_before)
{
    put_spaces(spaces_before);
    if (code == '\n') {
        figure_line_feed();
    } else if (code >= ' ' && code <= '~') {
        put_byte(static_cast<char>(code));
    } else {
        put_glyph(code);
    }
}

void terminal_console::put_indent(int width, unsigned char item)
{
    std::int64_t const pad = detail::indent_columns(width) - 1;
    if (width < 0) {
        put_code(item, 0);
    }
    put_spaces(pad);
    if (width >= 0) {
        put_code(item, 0);
    }
}

void terminal_console::advance()
{
    if (++column_ == screen_columns) {
        store_line_end();
    }
}

bool terminal_console::adds_cr() const
{
    if (int const continues = platform::continues(); continues != continues_seen_) [[unlikely]] {
        continues_seen_ = continues;
        adds_cr_ = platform::terminal_adds_cr(fd_, adds_cr_);
    }
    return adds_cr_;
}

void terminal_console::store_line_end()
{
    room(2);
    if (!adds_cr()) {
        buffer_[used_++] = '\r';
    }
    buffer_[used_++] = '\n';
    column_ = 0;
}

void terminal_console::figure_line_feed()
{
    store_line_end();
    flush();
}

void terminal_console::put_byte(char byte) { put_columns(&byte, 1); }

// A run of `count` columns, stored by `store(at, part, done)` in the pieces
// that fit the line (`done` columns of the run before this piece): a piece
// that reaches column 80 moves the cursor to the next line there, as the
// screen does.
template <class Store>
void terminal_console::put_run(std::size_t count, Store const& store)
{
    std::size_t done = 0;
    while (done < count) {
        std::size_t const part =
            std::min(count - done, static_cast<std::size_t>(screen_columns - column_));
        room(part);
        store(buffer_ + used_, part, done);
        used_ += part;
        done += part;
        column_ += static_cast<int>(part);
        if (column_ == screen_columns) {
            store_line_end();
        }
    }
}

// Printable bytes, one column each.
void terminal_console::put_columns(char const* bytes, std::size_t size)
{
    put_run(size, [bytes](char* at, std::size_t part, std::size_t done) {
        std::memcpy(at, bytes + done, part);
    });
}

void terminal_console::put_glyph(unsigned char code)
{
    encoded_glyph const& glyph = (*setup_.glyphs)[code];
    room(glyph.bytes.size());
    std::memcpy(buffer_ + used_, glyph.bytes.data(), glyph.bytes.size());
    used_ += glyph.size;
    advance();
}

void terminal_console::put_spaces(std::int64_t count)
{
    if (count > 0) {
        put_run(static_cast<std::size_t>(count),
                [](char* at, std::size_t part, std::size_t) { std::memset(at, ' ', part); });
    }
}

}  // namespace frame
