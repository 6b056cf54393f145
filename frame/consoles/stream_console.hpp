// The console when standard output is a file or a pipe: bytes as they are
// ("\n" is one LF, a character code one raw byte, the clear nothing), fully
// buffered (whole 512-byte blocks, up to 64 KiB per write, the rest at the
// end). Every call is inline: the console object must stay in the function
// that runs the figure's loops, its address seen by no out-of-line code.
// docs/design.md ("The two consoles") has the reasons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/consoles/write_error.hpp"
#include "frame/format.hpp"
#include "frame/text/decimal.hpp"

namespace frame {

// Where a stream's bytes wait: a buffer of buffer_size bytes, the
// descriptor it goes to, and how far it is filled. It outlives the consoles
// that write into it.
struct stream_state {
    static constexpr std::size_t block_size = 512;
    static constexpr std::size_t write_size = 128 * block_size;
    // Room behind the write mark for one item of bounded length.
    static constexpr std::size_t slack = 64;
    static constexpr std::size_t buffer_size = write_size + slack;

    int fd;
    char* buffer;
    char* pos;

    // Writes out whatever is buffered (at the end of the program). This and
    // every other write of the stream stop the drawing when they fail
    // (write_failed).
    void flush();
};

namespace detail {

// The parts of the stream path that are not hot, out of line. Each takes the
// cursor and returns it, so the console's own address never escapes.
char* spill(int fd, char* buffer, char const* pos);
char* put_long_text(int fd, char* buffer, char* pos, std::string_view text);
char* put_long_indent(int fd, char* buffer, char* pos, int width, unsigned char item);

}  // namespace detail

class stream_console {
public:
    static constexpr std::size_t write_size = stream_state::write_size;

    explicit stream_console(stream_state& state)
        : state_(state), fd_(state.fd), buffer_(state.buffer), pos_(state.pos)
    {
    }
    stream_console(stream_console const&) = delete;
    stream_console& operator=(stream_console const&) = delete;
    // Hands the cursor back to the state.
    ~stream_console() { state_.pos = pos_; }

    // Writes one formatted item (see format.hpp for the table of formats).
    template <class... Args>
    [[gnu::always_inline]] void printf(format<Args...> fmt, Args const&... args);

private:
    friend struct detail::items;

    static constexpr std::int64_t short_run = 32;

    // The items below store a fixed number of bytes at the cursor without
    // checking each one; the buffer's slack behind the write mark holds them.
    static_assert(short_run <= static_cast<std::int64_t>(stream_state::slack),
                  "a short run of blanks is one store into the slack");
    static_assert(widest_number_field <= 8, "one 8-byte store of blanks pads any number field");
    static_assert(most_blanks_before_code <= 2, "one 2-byte store of blanks goes before a code");
    static_assert(widest_number_field + 12 <= static_cast<int>(stream_state::slack),
                  "a padded number, sign, ten digits and a space fit in the slack");

    [[gnu::always_inline]] char* reserve()
    {
        if (pos_ >= buffer_ + write_size) [[unlikely]] {
            pos_ = detail::spill(fd_, buffer_, pos_);
        }
        return pos_;
    }
    [[gnu::always_inline]] void put_text(std::string_view text);
    [[gnu::always_inline]] void put_int(int value, int width, bool space_after);
    [[gnu::always_inline]] void put_code(unsigned char code, int spaces_before);
    [[gnu::always_inline]] void put_indent(int width, unsigned char item);

    stream_state& state_;
    int fd_;
    char* buffer_;
    char* pos_;
};

template <class... Args>
inline void stream_console::printf(format<Args...> fmt, Args const&... args)
{
    detail::items::write(*this, fmt, args...);
}

inline void stream_console::put_text(std::string_view text)
{
    if (text.size() > stream_state::slack) {
        pos_ = detail::put_long_text(fd_, buffer_, pos_, text);
        return;
    }
    char* const p = reserve();
    std::memcpy(p, text.data(), text.size());
    pos_ = p + text.size();
}

inline void stream_console::put_int(int value, int width, bool space_after)
{
    char* p = reserve();
    // One 8-byte store of blanks covers any padding (asserted above).
    std::memcpy(p, "        ", 8);
    auto const small = static_cast<unsigned>(value);
    if (small < detail::small_numbers_filled) [[likely]] {
        p = detail::store_small_digits(p, small, width);
    } else if (small < detail::small_number_count) {
        detail::fill_small_numbers(small);
        p = detail::store_small_digits(p, small, width);
    } else if (small < detail::small_number_count * 10000) {
        // Up to eight digits: the high part from the table, then four digits.
        auto const high = small / 10000;
        auto const low = small % 10000;
        if (high >= detail::small_numbers_filled) {
            detail::fill_small_numbers(high);
        }
        detail::small_number const& text = detail::small_numbers[high];
        int const length = text.length + 4;
        p += width > length ? width - length : 0;
        std::memcpy(p, text.digits, 4);
        p += text.length;
        std::memcpy(p, detail::digit_pairs + std::size_t{2} * (low / 100), 2);
        std::memcpy(p + 2, detail::digit_pairs + std::size_t{2} * (low % 100), 2);
        p += 4;
    } else {
        auto magnitude = static_cast<std::uint32_t>(value);
        if (value < 0) {
            magnitude = 0U - magnitude;
        }
        int const digits = detail::count_digits(magnitude);
        int const length = digits + (value < 0 ? 1 : 0);
        p += width > length ? width - length : 0;
        if (value < 0) {
            *p++ = '-';
        }
        p += digits;
        detail::write_digits(magnitude, p);
    }
    if (space_after) {
        *p++ = ' ';
    }
    pos_ = p;
}

inline void stream_console::put_code(unsigned char code, int spaces_before)
{
    char* p = reserve();
    std::memcpy(p, "  ", 2);
    p += spaces_before;
    *p++ = static_cast<char>(code);
    pos_ = p;
}

inline void stream_console::put_indent(int width, unsigned char item)
{
    // A short run of blanks is one fixed-size store.
    std::int64_t const columns = detail::indent_columns(width);
    if (item == ' ' && columns <= short_run) {
        char* const p = reserve();
        std::memset(p, ' ', short_run);
        pos_ = p + columns;
        return;
    }
    pos_ = detail::put_long_indent(fd_, buffer_, pos_, width, item);
}

}  // namespace frame
