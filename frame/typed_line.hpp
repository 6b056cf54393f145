// The answer as the user types it on a terminal the frame draws on, read
// with the terminal's echo off and echoed by the frame as it reads it, the
// way the console the figures were laid out for shows an answer: when the
// program reads it, not when it is typed. An answer typed ahead (before the
// program started, or while it cleared the screen) thus shows after the
// prompt, where one typed later shows.
//
// It stands in for the terminal's line editing (canonical mode) and gives
// the read the same bytes: a line at a time, once its Enter is typed, in
// pieces as large as the read asks. The keys are the user's own (the
// terminal's settings):
//  - Enter ends the line, its line feed included;
//  - erase (Backspace; Ctrl-H too) takes back the last character;
//  - kill (Ctrl-U) the whole line; word erase (Ctrl-W) the last word and
//    the blanks after it;
//  - end (Ctrl-D) gives the line typed so far without a line feed, or, on
//    an empty line, ends the input; so does the end of the terminal's.
// Printable characters (UTF-8 too) show as they are, one column each; a
// tab moves to the next multiple of 8 columns; any other control shows as
// ^ and a letter (Esc as ^[). A line holds at most `longest` bytes, as a
// terminal's line does; what is typed beyond them is dropped, Enter and the
// editing keys still work.
//
// After a stop (Ctrl-Z) and a continue the terminal has dropped nothing of
// this line (it never held it), but the screen shows the shell's lines: the
// prompt is shown again on a line of its own, followed by the line as typed
// so far.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/format.hpp"
#include "frame/platform.hpp"
#include "frame/terminal_console.hpp"

namespace frame {

class typed_line {
public:
    static constexpr std::size_t longest = 4095;

    // Reads `fd`, a terminal in quiet mode (no echo, no line editing), and
    // echoes on `shown_on`, the console of the terminal the answer is typed
    // on, after `prompt`, which is on its screen already.
    typed_line(int fd, terminal_console& shown_on, format<> prompt);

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
    terminal_console& screen_;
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
};

}  // namespace frame
