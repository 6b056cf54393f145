#include "frame/input/keyboard.hpp"

#include <array>

#include "frame/platform/platform.hpp"
#include "frame/platform/shared/key_decoder.hpp"

namespace frame {

keyboard::keyboard(int fd, row_reader& reader)
    : fd_(fd), reader_(reader), terminal_(platform::save_terminal(fd))
{
}

keyboard::~keyboard() { restore(); }

void keyboard::quiet_read()
{
    if (terminal_) {
        quiet_read_ = true;
        platform::set_key_mode(platform::key_mode::quiet);
    }
}

void keyboard::after_read()
{
    if (!terminal_ || quiet_read_) {
        return;
    }
    // A line longer than the read's buffer: the rest is in the terminal's
    // queue. It is part of the answer, not a key. Only what the terminal
    // already holds is taken: a line ended by Ctrl-D just at a multiple of
    // the buffer's size has no rest, and the next line typed is not part of
    // it.
    if (reader_.line_continues()) {
        std::array<char, row_reader::buffer_size> rest{};
        while (platform::wait_readable(fd_, 0)) {
            long const got = platform::read_some(fd_, rest.data(), rest.size());
            if (got <= 0 || rest[static_cast<std::size_t>(got) - 1] == '\n' ||
                static_cast<std::size_t>(got) < rest.size()) {
                break;
            }
        }
    }
    platform::set_key_mode(platform::key_mode::quiet);
}

int keyboard::getch()
{
    if (!terminal_) {
        return read_byte(fd_);
    }
    // In the background the mode waits (platform::set_key_mode), and the read
    // stops the program, as any background reader, until it is brought to
    // the foreground; SIGCONT then sets the mode before the read goes on.
    platform::set_key_mode(platform::key_mode::raw);
    int const key = platform::read_terminal_key(fd_);
    // Whatever else was typed during the wait is not for the shell.
    platform::drop_typed_ahead();
    restore();
    return key;
}

void keyboard::restore()
{
    if (terminal_) {
        platform::restore_terminal();
    }
}

}  // namespace frame
