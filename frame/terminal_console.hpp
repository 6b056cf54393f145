// The console when standard output is a terminal.
//
// It behaves like the 80-column text screen the figures were laid out for:
// it counts the column itself and starts a new line (CR LF) as soon as a
// character lands in column 80, so rows wrap at 80 whatever the terminal's
// width (a terminal's own wrap is deferred after its last column, which would
// get both a row of exactly 80 and a longer row wrong); it writes each "\n" as
// CR LF; it shows the character codes that are not printable ASCII as the
// glyph the classic PC text screen shows for them (code page 437, UTF-8, one
// column each; code 0 as a blank) and code 10 like "\n", so that no control
// byte or escape sequence a figure writes ever reaches the terminal.
//
// It holds text while it draws, but no complete line waits: it hands its
// text to the terminal at every line end (a "\n" or the wrap at column 80),
// when its buffer is full, when flush() is called (the frame calls it before
// every wait for input), when it goes away (the end of the program), and, through
// pending_text.hpp, from the handlers of the signals that end or stop the
// program. One write per printf call was a system call and a wake-up of the
// terminal for every few bytes, many times slower than the terminal draws;
// one write per line is as fast as the terminal takes the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/format.hpp"
#include "frame/output.hpp"
#include "frame/pending_text.hpp"

namespace frame {

class terminal_console {
public:
    static constexpr int screen_columns = 80;

    explicit terminal_console(int fd);
    terminal_console(terminal_console const&) = delete;
    terminal_console& operator=(terminal_console const&) = delete;
    // Hands over what is left (a write error is ignored here).
    ~terminal_console();

    // Writes one formatted item (see format.hpp for the table of formats).
    // Its text is on the screen when its line ends, or at the next flush().
    template <class... Args>
    void printf(format<Args...> fmt, Args const&... args);

    // Hands the text it holds to the terminal; throws output_error when the
    // write fails (the text is dropped then).
    void flush();

    // Clears the screen in its current colours with blinking off and homes
    // the cursor.
    void clrscr();

    // The cursor is known to stand at the start of a line (the user's Enter).
    void at_line_start() { column_ = 0; }

    [[nodiscard]] int column() const { return column_; }

private:
    friend struct detail::items;

    void put_text(std::string_view text);
    void put_int(int value, int width, bool space_after);
    void put_code(unsigned char code, int spaces_before);
    void put_indent(int width, unsigned char item);

    void put_byte(char byte);
    void put_glyph(unsigned char code);
    void newline();
    void advance();
    void put_spaces(std::int64_t count);
    void room(std::size_t bytes);

    int fd_;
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
