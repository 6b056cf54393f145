// The answer as the user types it on a terminal the frame draws on: read
// with the terminal's echo off and echoed by the frame when the program
// reads it, giving the read the bytes the terminal's line editing would (a
// line at a time, in pieces as large as the read asks). The keys are the
// terminal's own: Enter ends the line; erase (and Ctrl-H) takes back a
// character, kill the line, word erase the last word and the blanks after
// it; end gives the line without its line feed, or on an empty line ends
// the input. A tab shows to the next multiple of 8 columns, another control
// as ^ and a letter, a C1 control (outside UTF-8 any byte from 0x80 to
// 0x9F) as ^[ and the letter of its 7-bit form.
// Beyond `longest` bytes typing is dropped, the keys still work. After a
// stop and a continue in the foreground the prompt and the line so far are
// shown again on a line of their own. docs/design.md ("The typed answer and
// the keyboard") has the reasons.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/consoles/terminal_console.hpp"
#include "frame/consoles/terminal_echo.hpp"
#include "frame/format.hpp"
#include "frame/platform/platform.hpp"

namespace frame {

class typed_line {
public:
    static constexpr std::size_t longest = 4095;

    // Reads `fd`, a terminal in quiet mode (no echo, no line editing), and
    // echoes on `shown_on`, the console of the terminal the answer is typed
    // on, after `prompt`, which is on its screen already. The bytes typed
    // are UTF-8 when `utf8` (platform::utf8_locale), else each byte is a
    // character.
    typed_line(int fd, terminal_console& shown_on, format<> prompt, bool utf8);

    // As a read of a terminal in canonical mode: up to `size` bytes of the
    // line typed, from where the last read stopped; a new line is edited
    // when the last one was all read. 0 at the end of input.
    long read(unsigned char* into, std::size_t size);

    // For row_reader::read_from.
    static long read_into(void* self, unsigned char* into, std::size_t size)
    {
        return static_cast<typed_line*>(self)->read(into, size);
    }

    // What was not read of the line is not for anyone: dropped.
    void drop_rest() { served_ = size_; }

private:
    // One line, up to its Enter or end; false at the end of input with
    // nothing typed.
    bool edit();
    void add(unsigned char byte);
    // Shows character `i` at the cursor and notes how many columns it took.
    void show(std::size_t i);
    void erase_last();
    [[nodiscard]] bool last_is_blank() const;
    // The prompt and the line again, on a line of their own.
    void show_again();

    int fd_;
    detail::terminal_echo echo_;
    format<> prompt_;
    platform::line_keys keys_;
    char bytes_[longest + 1]{};
    std::size_t size_ = 0;    // bytes in the line
    std::size_t served_ = 0;  // bytes of it read
    // Per character: where it starts, and how many columns its echo took.
    std::uint16_t starts_[longest]{};
    std::uint8_t columns_[longest]{};
    std::size_t count_ = 0;      // characters in the line
    std::size_t shown_ = 0;      // characters echoed (the last may wait for its
                                 // UTF-8 continuation bytes)
    int continuation_left_ = 0;  // continuation bytes the last character awaits
    bool utf8_;
};

}  // namespace frame
