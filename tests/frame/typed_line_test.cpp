// The frame's echo of the answer typed on a terminal, on the bytes it writes:
// the line typed on a pseudo-terminal in quiet mode, the echo into a file.
#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "frame/input/typed_line.hpp"
#include "support/memory_file.hpp"
#include "support/system.hpp"

namespace {

using testing_support::memory_file;

// What the frame echoes for `typed` (a line, its Enter included) after an
// empty prompt, and the bytes the read gets.
struct echoed_line {
    std::string echo;
    std::string line;
};

echoed_line echo_of(std::string const& typed)
{
    int master = -1;
    int slave = -1;
    if (!testing_support::open_terminal(master, slave, 25, 80)) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    termios quiet{};
    ::tcgetattr(slave, &quiet);
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    ::tcsetattr(slave, TCSANOW, &quiet);
    EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    memory_file file;
    echoed_line result;
    {
        frame::terminal_console screen(file.fd(), {});
        frame::typed_line typing(slave, screen, "");
        unsigned char bytes[512];
        long const got = typing.read(bytes, sizeof bytes);
        if (got > 0) {
            result.line.assign(reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(got));
        }
    }
    result.echo = file.text();
    ::close(master);
    ::close(slave);
    return result;
}

TEST(TypedLine, ControlsAreEchoedAsCaretAndALetterNeverAsThemselves)
{
    // The read gets the bytes as typed; the screen gets no control of
    // them: a C0 control as ^ and its letter, a C1 control (U+0080 to
    // U+009F, or one byte from 0x80 to 0x9F in another character set) as
    // ^[ and the letter of its 7-bit form, Esc and that letter.
    struct echo_case {
        std::string typed;
        std::string echo;
    };
    std::vector<echo_case> const cases = {
        {"4", "4"},
        {"\x01", "^A"},         // Ctrl-A
        {"\x1b", "^["},         // Esc
        {"\x7f", "^?"},         // DEL
        {"\u00e9", "\u00e9"},   // printable, of two bytes
        {"\u009b", "^[["},      // CSI
        {"\u0085", "^[E"},      // NEL
        {"\u009f", "^[_"},      // APC, the last C1 control
        {"\u00a0", "\u00a0"},   // no-break space, the first after them
        {"\x9b", "^[["},        // CSI in a set of one byte a character
        {"1\u009b2", "1^[[2"},  // between printables
    };
    for (auto const& c : cases) {
        echoed_line const got = echo_of(c.typed + "\n");
        EXPECT_EQ(got.echo, c.echo + "\r\n") << c.typed;
        EXPECT_EQ(got.line, c.typed + "\n") << c.typed;
    }
}

TEST(TypedLine, ErasingAC1ControlTakesBackAllOfItsEcho)
{
    echoed_line const got = echo_of("\u009b\b4\n");
    EXPECT_EQ(got.echo, "^[[\b \b\b \b\b \b4\r\n");
    EXPECT_EQ(got.line, "4\n");
}

}  // namespace
