// The console: where every figure writes.
//
// Two kinds of standard output are served:
//
//  * A terminal. The console behaves like the 80-column text screen the
//    figures were laid out for: it counts the column itself and starts a new
//    line (CR LF) as soon as a character lands in column 80, writes each "\n"
//    as CR LF, shows character codes that are not printable ASCII as the
//    glyph the classic PC text screen shows for them, and puts every call's
//    text on the screen before the call returns.
//
//  * A file or a pipe. Output is fully buffered and written in whole 512-byte
//    blocks (many of them per write) until the end, when the rest goes out.
//    Bytes are written as they are: "\n" is one LF and codes are raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "frame/format.hpp"

namespace frame {

// A write to standard output failed; the drawing stops.
class output_error : public std::runtime_error {
public:
    explicit output_error(int error_number);
    [[nodiscard]] int error_number() const { return error_number_; }

private:
    int error_number_;
};

class console {
public:
    enum class mode { terminal, stream };

    static constexpr int screen_columns = 80;
    static constexpr std::size_t block_size = 512;
    // Bytes handed to one write: whole blocks, large enough that a pipe or a
    // file takes them in few system calls.
    static constexpr std::size_t write_size = 128 * block_size;

    console(int fd, mode how);
    console(console const&) = delete;
    console& operator=(console const&) = delete;
    ~console() = default;

    // Writes one formatted item (see format.hpp for the table of formats).
    template <class... Args>
    [[gnu::always_inline]] inline void printf(format<Args...> fmt, Args const&... args);

    // Clears the screen and homes the cursor; writes nothing to a stream.
    void clrscr();

    // Writes out everything still buffered.
    void flush();

    // The cursor is known to stand at the start of a line (the user's Enter).
    void at_line_start() { column_ = 0; }

    [[nodiscard]] bool terminal() const { return mode_ == mode::terminal; }
    [[nodiscard]] int column() const { return column_; }

private:
    // Room kept behind the write_size mark, so that an item of bounded
    // length can be stored without a bounds check per byte.
    static constexpr std::size_t slack = 64;

    void put_text(std::string_view text);
    void put_int(int value, int width, bool space_after);
    void put_code(unsigned char code, int spaces_before);
    void put_indent(int width, unsigned char item);

    // Stream path.
    [[gnu::always_inline]] void reserve_bounded()
    {
        if (pos_ >= mark_) [[unlikely]] {
            spill();
        }
    }
    void spill();
    void put_spaces_stream(std::int64_t count);

    // Terminal path.
    void tty_byte(char byte);
    void tty_glyph(unsigned char code);
    void tty_newline();
    void tty_advance();
    void tty_spaces(std::int64_t count);

    void write_out(char const* data, std::size_t size);

    int fd_;
    mode mode_;
    int column_ = 0;
    char* pos_;
    char* mark_;
    char buffer_[write_size + slack];
};

// Converts a value to decimal, written backwards so that the text ends at
// `end`; returns where the text begins. Room for 11 characters is needed.
char* to_decimal(int value, char* end);

template <class... Args>
inline void console::printf(format<Args...> fmt, Args const&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        put_text(fmt.text());
    } else if constexpr (sizeof...(Args) == 1) {
        int const value = (static_cast<int>(args), ...);
        switch (fmt.kind()) {
        case format_kind::d: put_int(value, 0, false); break;
        case format_kind::d2: put_int(value, 2, false); break;
        case format_kind::d3: put_int(value, 3, false); break;
        case format_kind::d5: put_int(value, 5, false); break;
        case format_kind::d_space: put_int(value, 0, true); break;
        case format_kind::c: put_code(static_cast<unsigned char>(value), 0); break;
        case format_kind::c3: put_code(static_cast<unsigned char>(value), 2); break;
        default: break;
        }
    } else {
        auto const& [width, item] = std::tie(args...);
        if constexpr (detail::one_character_text<std::remove_cvref_t<decltype(item)>>) {
            put_indent(static_cast<int>(width), static_cast<unsigned char>(item[0]));
        } else {
            put_indent(static_cast<int>(width), static_cast<unsigned char>(item));
        }
    }
    if (mode_ == mode::terminal) {
        flush();
    }
}

}  // namespace frame
