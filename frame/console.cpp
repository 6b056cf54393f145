#include "frame/console.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace frame {

namespace {

// What the classic PC text screen shows for the codes that are not printable
// ASCII (code page 437), as Unicode code points. Code 0 shows as a blank;
// code 10 is never looked up here, since it ends the line.
constexpr char32_t low_glyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t delete_glyph = U'\u2302';
constexpr char32_t high_glyphs[128] = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

constexpr char32_t glyph_of(unsigned char code)
{
    if (code >= ' ' && code <= '~') {
        return code;
    }
    if (code < 32) {
        return low_glyphs[code];
    }
    if (code == 127) {
        return delete_glyph;
    }
    return high_glyphs[code - 128];
}

// Clears the screen in its current colours with blinking off, then homes the
// cursor: SGR 25, ED 2, CUP.
constexpr std::string_view clear_sequence = "\x1b[25m\x1b[2J\x1b[H";

constexpr encoded_glyph in_utf8(char32_t cp)
{
    encoded_glyph glyph{};
    if (cp < 0x80) {
        glyph.bytes[0] = static_cast<char>(cp);
        glyph.size = 1;
    } else if (cp < 0x800) {
        glyph.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        glyph.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        glyph.size = 2;
    } else {
        glyph.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        glyph.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        glyph.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        glyph.size = 3;
    }
    return glyph;
}

constexpr glyph_table utf8_table = [] {
    glyph_table table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] = in_utf8(glyph_of(static_cast<unsigned char>(code)));
    }
    return table;
}();

constexpr encoded_glyph unknown_glyph = {{'?'}, 1};

// What iconv_open returns when it cannot convert to the set.
iconv_t const no_conversion = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)

bool is_utf8(char const* codeset)
{
    return ::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0;
}

// A byte that a terminal may take as a control: C0, DEL, and C1 (which a
// terminal in 8-bit mode obeys; 0x9B starts a control sequence there).
bool control_byte(unsigned char byte) { return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F); }

// The glyph in the locale's character set through `convert` (from wchar_t):
// the set's character when it has one for cp that takes one column and has
// no control byte in it, "?" otherwise.
encoded_glyph in_locale(iconv_t convert, char32_t cp)
{
    if (cp < 0x80) {
        return in_utf8(cp);  // printable ASCII: the same byte in every set
    }
    if (convert == no_conversion || ::wcwidth(static_cast<wchar_t>(cp)) != 1) {
        return unknown_glyph;
    }
    ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
    auto wide = static_cast<wchar_t>(cp);
    char* in = reinterpret_cast<char*>(&wide);
    std::size_t in_left = sizeof wide;
    char out[16];
    char* to = out;
    std::size_t out_left = sizeof out;
    constexpr auto failed = static_cast<std::size_t>(-1);
    // The second call ends a stateful encoding's shift, whose bytes count too.
    if (::iconv(convert, &in, &in_left, &to, &out_left) == failed || in_left != 0 ||
        ::iconv(convert, nullptr, nullptr, &to, &out_left) == failed) {
        return unknown_glyph;
    }
    auto const size = static_cast<std::size_t>(to - out);
    encoded_glyph glyph{};
    if (size == 0 || size > glyph.bytes.size()) {
        return unknown_glyph;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (control_byte(static_cast<unsigned char>(out[i]))) {
            return unknown_glyph;
        }
        glyph.bytes[i] = out[i];
    }
    glyph.size = static_cast<unsigned char>(size);
    return glyph;
}

// Terminal types known to take no escape sequences.
bool takes_escape_sequences(char const* term)
{
    if (term == nullptr) {
        return false;
    }
    std::string_view const name(term);
    return !name.empty() && name != "dumb" && name != "cons25" && name != "emacs";
}

}  // namespace

glyph_table const& utf8_glyphs() { return utf8_table; }

glyph_table locale_glyphs()
{
    // LC_CTYPE only: numbers, messages and everything else keep the C locale.
    std::setlocale(LC_CTYPE, "");
    char const* const codeset = ::nl_langinfo(CODESET);
    if (is_utf8(codeset)) {
        return utf8_table;
    }
    iconv_t const convert = ::iconv_open(codeset, "WCHAR_T");
    glyph_table table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] = in_locale(convert, glyph_of(static_cast<unsigned char>(code)));
    }
    if (convert != no_conversion) {
        ::iconv_close(convert);
    }
    return table;
}

terminal_setup terminal_setup::of(int fd, glyph_table const& glyphs)
{
    terminal_setup setup;
    setup.escapes = takes_escape_sequences(std::getenv("TERM"));
    termios settings{};
    setup.adds_cr = ::tcgetattr(fd, &settings) == 0 && (settings.c_oflag & OPOST) != 0 &&
                    (settings.c_oflag & ONLCR) != 0;
    setup.glyphs = &glyphs;
    return setup;
}

output_error::output_error(int error_number) : std::runtime_error(std::strerror(error_number)) {}

char* to_decimal(int value, char* end)
{
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        magnitude = 0U - magnitude;
    }
    detail::write_digits(magnitude, end);
    char* begin = end - detail::count_digits(magnitude);
    if (value < 0) {
        *--begin = '-';
    }
    return begin;
}

void write_all(int fd, char const* data, std::size_t size)
{
    while (size > 0) {
        ssize_t const written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard output was left non-blocking by whoever opened it.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else {
            throw output_error(written < 0 ? errno : EIO);
        }
    }
}

// The stream path's out-of-line parts.

void stream_state::flush()
{
    auto const size = static_cast<std::size_t>(pos - buffer);
    pos = buffer;
    write_all(fd, buffer, size);
}

namespace detail {

char* spill(int fd, char* buffer, char const* pos)
{
    // Writes the first write_size bytes (whole blocks) and keeps the rest.
    write_all(fd, buffer, stream_state::write_size);
    char* const mark = buffer + stream_state::write_size;
    auto const rest = static_cast<std::size_t>(pos - mark);
    std::memmove(buffer, mark, rest);
    return buffer + rest;
}

namespace {

// Stores `count` bytes in parts as large as the buffer takes, writing out
// whole blocks between them; `fill(to, part)` stores the next part.
template <class Fill>
char* put_in_parts(int fd, char* buffer, char* pos, std::int64_t count, Fill fill)
{
    char* const end = buffer + stream_state::buffer_size;
    while (count > 0) {
        if (pos >= buffer + stream_state::write_size) {
            pos = spill(fd, buffer, pos);
        }
        std::int64_t const part = std::min<std::int64_t>(count, end - pos);
        fill(pos, static_cast<std::size_t>(part));
        pos += part;
        count -= part;
    }
    return pos;
}

}  // namespace

char* put_long_text(int fd, char* buffer, char* pos, std::string_view text)
{
    return put_in_parts(fd, buffer, pos, static_cast<std::int64_t>(text.size()),
                        [&text](char* to, std::size_t part) {
                            std::memcpy(to, text.data(), part);
                            text.remove_prefix(part);
                        });
}

char* put_spaces(int fd, char* buffer, char* pos, std::int64_t count)
{
    return put_in_parts(fd, buffer, pos, count,
                        [](char* to, std::size_t part) { std::memset(to, ' ', part); });
}

char* put_long_indent(int fd, char* buffer, char* pos, int width, unsigned char item)
{
    // The item right-aligned in the field for a positive width, left-aligned
    // for a negative one.
    std::int64_t const pad = indent_columns(width) - 1;
    if (item == ' ') {
        return put_spaces(fd, buffer, pos, pad + 1);
    }
    if (width >= 0) {
        pos = put_spaces(fd, buffer, pos, pad);
    }
    if (pos >= buffer + stream_state::write_size) {
        pos = spill(fd, buffer, pos);
    }
    *pos++ = static_cast<char>(item);
    if (width < 0) {
        pos = put_spaces(fd, buffer, pos, pad);
    }
    return pos;
}

}  // namespace detail

// The terminal path: every character passes the column count, so that the
// screen wraps at column 80 whatever the terminal's own width is.

terminal_console::terminal_console(int fd) : terminal_console(fd, terminal_setup{}) {}

terminal_console::terminal_console(int fd, terminal_setup const& setup) : fd_(fd), setup_(setup)
{
    held_.fd = fd;
    held_.buffer = buffer_;
    detail::watch_pending_text(&held_);
}

terminal_console::~terminal_console()
{
    try {
        flush();
    } catch (output_error const&) {
        // Nowhere to put it: the write error has been told, or cannot be.
    }
    detail::unwatch_pending_text(&held_);
}

void terminal_console::clrscr()
{
    flush();
    if (setup_.escapes) {
        write_all(fd_, clear_sequence.data(), clear_sequence.size());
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

void terminal_console::flush()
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
    } const guard{held_};
    if (to > from) {
        write_all(fd_, buffer_ + from, to - from);
    }
}

void terminal_console::room(std::size_t bytes)
{
    if (used_ + bytes > sizeof buffer_) {
        flush();
    }
}

void terminal_console::put_text(std::string_view text)
{
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        put_columns(text.data(), end);
        newline();
        text.remove_prefix(end + 1);
    }
    put_columns(text.data(), text.size());
}

void terminal_console::put_int(int value, int width, bool space_after)
{
    // Most items are a small number that ends before the line does: stored
    // as the stream console stores it. The bytes stored past a number that
    // does not fit are left unused, and the long way writes it again.
    static_assert(widest_number_field <= 8, "one 8-byte store of blanks pads any number field");
    if (static_cast<unsigned>(value) < detail::small_number_count && used_ + 16 <= sizeof buffer_)
        [[likely]] {
        char* const p = buffer_ + used_;
        std::memcpy(p, "        ", 8);
        char* end = detail::store_small_digits(p, static_cast<unsigned>(value), width);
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
        newline();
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
        newline();
    }
}

void terminal_console::newline()
{
    room(2);
    if (!setup_.adds_cr) {
        buffer_[used_++] = '\r';
    }
    buffer_[used_++] = '\n';
    column_ = 0;
    flush();
}

void terminal_console::put_byte(char byte) { put_columns(&byte, 1); }

// A run of `count` columns, stored by `store(at, part, done)` in the pieces
// that fit the line (`done` columns of the run before this piece): a piece
// that reaches column 80 ends the line there, as the screen does.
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
            newline();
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
