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
// byte or escape sequence a figure writes ever reaches the terminal; and it
// puts every call's text on the screen before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/format.hpp"
#include "frame/output.hpp"

namespace frame {

class terminal_console {
public:
    static constexpr int screen_columns = 80;

    explicit terminal_console(int fd) : fd_(fd) {}
    terminal_console(terminal_console const&) = delete;
    terminal_console& operator=(terminal_console const&) = delete;
    ~terminal_console() = default;

    // Writes one formatted item (see format.hpp for the table of formats);
    // it is on the screen when the call returns.
    template <class... Args>
    void printf(format<Args...> fmt, Args const&... args);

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
    void flush();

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
};

template <class... Args>
void terminal_console::printf(format<Args...> fmt, Args const&... args)
{
    detail::items::write(*this, fmt, args...);
    flush();
}

}  // namespace frame
