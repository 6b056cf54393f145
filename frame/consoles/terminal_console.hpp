// The console when standard output is a terminal: the 80-column PC text
// screen, wrapping at column 80 itself, codes that are not printable ASCII
// shown as their code page 437 glyphs in the locale's character set, and
// lines ended as the terminal wants (terminal_setup::of). It holds no text
// past a line feed of the figure's, a full buffer, flush(), its own end or a
// signal that ends or stops the program. docs/design.md ("The two consoles"
// and the decisions) has the reasons.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/consoles/write_error.hpp"
#include "frame/format.hpp"
#include "frame/platform/pending_text.hpp"
#include "frame/text/decimal.hpp"
#include "frame/text/escapes.hpp"
#include "frame/text/glyphs.hpp"

namespace frame {

namespace detail {
class terminal_echo;
}  // namespace detail

// How text is put in bytes for one terminal.
struct terminal_setup {
    // What clears the screen and homes the cursor; empty where the terminal
    // takes no escape sequences (nothing is cleared).
    std::string_view clear = escape_clear;
    // A line ends with LF alone: the terminal's output processing adds the CR.
    bool adds_cr = false;
    // Where each code's glyph is found; it outlives the console.
    glyph_table const* glyphs = &utf8_glyphs();
    // A failed write stops the drawing (write_failed), but on a console
    // that only shows a copy of what standard output gets, which drops its
    // text instead.
    bool copy_only = false;

    // The setup for the terminal on `fd`, as the platform makes it ready
    // (platform::prepare_terminal_output), with the given glyphs.
    static terminal_setup of(int fd, glyph_table const& glyphs);
};

class terminal_console {
public:
    static constexpr int screen_columns = 80;

    // Writes to fd as `setup` says (its defaults: escape sequences, CR LF,
    // UTF-8).
    terminal_console(int fd, terminal_setup const& setup);
    terminal_console(terminal_console const&) = delete;
    terminal_console& operator=(terminal_console const&) = delete;
    // Hands over what is left (a failed write is ignored here).
    ~terminal_console();

    // Writes one formatted item (see format.hpp for the table of formats).
    // Its text is on the screen at the next line feed, when the buffer is
    // full, or at the next flush().
    template <class... Args>
    void printf(format<Args...> fmt, Args const&... args);

    // Hands the text it holds to the terminal. A failed write stops the
    // drawing (write_failed), but on a copy-only console (terminal_setup).
    void flush();

    // Clears the screen in its current colours with blinking off and homes
    // the cursor; writes nothing on a terminal that takes no escape sequences.
    void clrscr();

    [[nodiscard]] int column() const { return column_; }

    // The text it holds, not yet handed to the terminal.
    [[nodiscard]] std::string_view held() const
    {
        std::size_t const from = held_.begin.load(std::memory_order_relaxed);
        return {buffer_ + from, used_ - from};
    }

    // How a line ends on this terminal: "\n" or "\r\n".
    [[nodiscard]] std::string_view line_end() const
    {
        return adds_cr() ? std::string_view("\n") : std::string_view("\r\n");
    }

private:
    friend struct detail::items;
    // The echo of what the user types (terminal_echo.hpp).
    friend class detail::terminal_echo;

    void echoed(bool new_line, std::size_t characters);
    void echo_typed(std::string_view bytes, int columns);
    void echo_line_end();
    void erase_typed(int columns);
    void restart_line();

    void put_text(std::string_view text);
    void put_int(int value, int width, bool space_after);
    // Any number, also one that reaches the line's end; kept out of put_int
    // so that the common case needs no stack frame of its own.
    [[gnu::noinline]] void put_long_int(int value, int width, bool space_after);
    void put_code(unsigned char code, int spaces_before);
    void put_indent(int width, unsigned char item);

    void put_byte(char byte);
    // Bytes that move the cursor themselves: no column counted.
    void put_raw(std::string_view bytes);
    template <class Store>
    void put_run(std::size_t count, Store const& store);
    void put_columns(char const* bytes, std::size_t size);
    void put_glyph(unsigned char code);
    // The cursor to the start of the next screen line: the line end stored.
    void store_line_end();
    // A line feed of the figure's: the next line, and what is held written.
    void figure_line_feed();
    // One column on; at column 80 the next line.
    void advance();
    void put_spaces(std::int64_t count);
    void room(std::size_t bytes);
    // The terminal ends a line itself (terminal_setup), with its settings
    // as they are now: after a stop they may have changed (stty at the
    // shell), and after each continue they are read again.
    [[nodiscard]] bool adds_cr() const;
    // Writes the text held; 0, or the error number of the failed write.
    int write_held();
    // After a write: stops the drawing when it failed (not on a copy).
    void stop_if_failed(int error) const;

    int fd_;
    terminal_setup setup_;
    // setup_.adds_cr as the terminal's settings now have it, and the
    // continues (platform::continues) it has seen: after one that came
    // before the console was made, the settings are read once more.
    mutable bool adds_cr_;
    mutable int continues_seen_ = 0;
    int column_ = 0;
    std::size_t used_ = 0;
    char buffer_[4096];
    // The published part of the buffer, for the signal handlers.
    detail::pending_text held_;
};

template <class... Args>
void terminal_console::printf(format<Args...> fmt, Args const&... args)
{
    detail::items::write(*this, fmt, args...);
    // The item is complete: a handler may now hand it over.
    held_.end.store(used_, std::memory_order_release);
}

}  // namespace frame
