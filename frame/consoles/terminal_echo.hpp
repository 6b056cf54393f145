// The frame's side of the terminal console: the echo of what the user types
// on the terminal it draws on, which a figure's console does not offer. Each
// call is on the screen at the console's next flush().
#pragma once

#include <cstddef>
#include <string_view>

#include "frame/consoles/terminal_console.hpp"

namespace frame::detail {

class terminal_echo {
public:
    explicit terminal_echo(terminal_console& screen) : screen_(screen) {}

    // The terminal's own echo of what the user typed moved the cursor: past
    // a line end when `new_line`, then `characters` columns further on.
    void echoed(bool new_line, std::size_t characters) { screen_.echoed(new_line, characters); }

    // The frame's own echo (typed_line.hpp): bytes as typed that take
    // `columns` columns (0 or 1; a line that reaches column 80 goes on on
    // the next); the line end of Enter; `columns` columns before the cursor
    // taken back and blanked, also across the start of a screen line where
    // the terminal takes escape sequences; and the cursor back to the start
    // of its line, the line blanked there, to show the prompt again.
    void typed(std::string_view bytes, int columns) { screen_.echo_typed(bytes, columns); }
    void line_end() { screen_.echo_line_end(); }
    void erase(int columns) { screen_.erase_typed(columns); }
    void restart_line() { screen_.restart_line(); }

    [[nodiscard]] int column() const { return screen_.column(); }
    [[nodiscard]] terminal_console& screen() const { return screen_; }

private:
    terminal_console& screen_;
};

}  // namespace frame::detail
