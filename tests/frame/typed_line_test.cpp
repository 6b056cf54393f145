// The frame's line editing of the answer typed on a terminal, on the bytes
// it writes and the bytes the reads get: the keys typed on a pseudo-terminal
// in quiet mode, whose settings give the editing keys, the echo into a file.
#include <gtest/gtest.h>

#include <pthread.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "frame/consoles/terminal_console.hpp"
#include "frame/input/typed_line.hpp"
#include "frame/platform/platform.hpp"
#include "frame/platform/posix/terminal_state.hpp"
#include "support/memory_file.hpp"
#include "support/system.hpp"

namespace {

using frame::typed_line;
using testing_support::memory_file;

// The editing keys the terminal's settings give (stty erase, kill, werase,
// eof); '\0' for one that is not set.
struct line_keys {
    char erase = '\x7f';       // DEL, as most terminals send Backspace
    char kill = '\x15';        // Ctrl-U
    char word_erase = '\x17';  // Ctrl-W
    char end = '\x04';         // Ctrl-D
};

// One pseudo-terminal for the whole program, in quiet mode: the keyboard's
// terminal that the frame's platform part keeps is then never a closed one.
struct keyboard {
    int master = -1;
    int slave = -1;

    keyboard()
    {
        if (!testing_support::open_terminal(master, slave, 25, 80)) {
            master = slave = -1;
        }
    }
    keyboard(keyboard const&) = delete;
    keyboard& operator=(keyboard const&) = delete;
    ~keyboard()
    {
        ::close(master);
        ::close(slave);
    }

    // The keys into the settings, which the frame then takes as the user's
    // (platform::save_terminal); the terminal itself as the quiet mode has it,
    // with CR left as it comes, so that the frame's own CR to NL is seen.
    void set(line_keys const& keys) const
    {
        termios settings{};
        ::tcgetattr(slave, &settings);
        settings.c_cc[VERASE] = static_cast<cc_t>(keys.erase);
        settings.c_cc[VKILL] = static_cast<cc_t>(keys.kill);
        settings.c_cc[VWERASE] = static_cast<cc_t>(keys.word_erase);
        settings.c_cc[VEOF] = static_cast<cc_t>(keys.end);
        settings.c_iflag |= ICRNL;
        settings.c_lflag |= ECHO | ICANON;
        ::tcsetattr(slave, TCSANOW, &settings);
        EXPECT_TRUE(frame::platform::save_terminal(slave));
        settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        ::tcsetattr(slave, TCSANOW, &settings);
        ::tcflush(slave, TCIOFLUSH);
    }
};

keyboard const& the_keyboard()
{
    static keyboard const shared;
    return shared;
}

// Writes the keys on the terminal from a thread of its own, as a user types
// them, so that a line longer than the terminal's input queue gets through.
class typist {
public:
    typist(int master, std::string keys)
        : keys_(std::move(keys)), thread_([this, master] {
              std::string_view rest = keys_;
              while (!rest.empty() && !stop_) {
                  ssize_t const put = ::write(master, rest.data(), rest.size());
                  if (put <= 0) {
                      break;
                  }
                  rest.remove_prefix(static_cast<std::size_t>(put));
              }
              done_ = true;
          })
    {
    }
    typist(typist const&) = delete;
    typist& operator=(typist const&) = delete;
    // What the reads left is flushed, so that a blocked write ends.
    void finish(int slave)
    {
        stop_ = true;
        while (!done_) {
            ::tcflush(slave, TCIFLUSH);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
    }
    ~typist()
    {
        if (thread_.joinable()) {
            thread_.detach();
        }
    }

private:
    std::string keys_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// What the frame echoes for `typed` after the prompt (on the screen already,
// so not in the echo), and every piece the reads get, `piece` bytes at most
// a read, up to the end of input. Two end keys follow what is typed, so
// that the input ends whatever the case leaves unfinished.
struct session {
    std::string echo;
    std::vector<std::string> reads;
};

session type(std::string const& typed, line_keys const& keys = {}, std::size_t piece = 8192,
             frame::format<> prompt = "", bool utf8 = true)
{
    keyboard const& terminal = the_keyboard();
    if (terminal.slave < 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    terminal.set(keys);
    memory_file file;
    session result;
    {
        typist user(terminal.master, typed + keys.end + keys.end);
        frame::terminal_console screen(file.fd(), {});
        typed_line typing(terminal.slave, screen, prompt, utf8);
        std::vector<unsigned char> bytes(piece);
        // More reads than any case needs: a line that never ends fails.
        for (int reads = 0; reads < 10000; ++reads) {
            long const got = typing.read(bytes.data(), bytes.size());
            if (got <= 0) {
                break;
            }
            result.reads.emplace_back(reinterpret_cast<char const*>(bytes.data()),
                                      static_cast<std::size_t>(got));
        }
        user.finish(terminal.slave);
    }
    result.echo = file.text();
    return result;
}

// Taken back: one column blanked.
std::string erased(int columns)
{
    std::string back;
    for (int k = 0; k < columns; ++k) {
        back += "\b \b";
    }
    return back;
}

using lines = std::vector<std::string>;

TEST(TypedLine, ControlsAreEchoedAsCaretAndALetterNeverAsThemselves)
{
    // The read gets the bytes as typed; the screen gets no control of
    // them: a C0 control as ^ and its letter, a C1 control (U+0080 to
    // U+009F, or one byte from 0x80 to 0x9F in another character set) as
    // ^[ and the letter of its 7-bit form, Esc and that letter. The erase
    // key is '#' here, so that DEL is a control like the others.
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
        session const got = type(c.typed + "\n", {.erase = '#'});
        EXPECT_EQ(got.echo, c.echo + "\r\n") << c.typed;
        EXPECT_EQ(got.reads, lines{c.typed + "\n"}) << c.typed;
    }
}

TEST(TypedLine, OutsideUtf8EachByteIsACharacterAndNoC1ControlIsEchoed)
{
    // In a set of one byte a character (the C locale, Latin-1) a byte that
    // would lead a UTF-8 character is a character of its own, and a byte
    // from 0x80 to 0x9F after it is a C1 control (0x9B, CSI, starts a
    // control sequence on a terminal in 8-bit mode): ^[ and its letter.
    // Erase takes back one byte.
    struct echo_case {
        std::string typed;
        std::string echo;
        std::string read;
    };
    std::vector<echo_case> const cases = {
        {"\xe2\x9b\x32J", "\xe2^[[2J", "\xe2\x9b\x32J"},  // 0x32: "2"
        {"\xc3\x9b", "\xc3^[[", "\xc3\x9b"},
        {"\xf0\x85\x9f\x80", "\xf0^[E^[_^[@", "\xf0\x85\x9f\x80"},
        {"\x9b", "^[[", "\x9b"},
        {"\xe9", "\xe9", "\xe9"},  // é in Latin-1
        {"\xc3\xa9\b", "\xc3\xa9" + erased(1), "\xc3"},
        {"\xc2\x85\b", "\xc2^[E" + erased(3), "\xc2"},
    };
    for (auto const& c : cases) {
        session const got = type(c.typed + "\n", {.erase = '#'}, 8192, "", false);
        EXPECT_EQ(got.echo, c.echo + "\r\n") << c.typed;
        EXPECT_EQ(got.reads, lines{c.read + "\n"}) << c.typed;
        bool const c1_echoed = std::any_of(got.echo.begin(), got.echo.end(), [](char b) {
            auto const byte = static_cast<unsigned char>(b);
            return byte >= 0x80 && byte <= 0x9F;
        });
        EXPECT_FALSE(c1_echoed) << c.typed;
    }
}

TEST(TypedLine, ErasingAC1ControlTakesBackAllOfItsEcho)
{
    session const got = type("\u009b\b4\n");
    EXPECT_EQ(got.echo, "^[[\b \b\b \b\b \b4\r\n");
    EXPECT_EQ(got.reads, lines{"4\n"});
}

TEST(TypedLine, TheKeysEditTheLineAsTheTerminalsOwnEditingWould)
{
    // Each case: what is typed (with the keys of line_keys), the echo, and
    // what the reads get, up to the end of input.
    struct edit_case {
        char const* what;
        std::string typed;
        std::string echo;
        lines reads;
        line_keys keys{};
    };
    std::vector<edit_case> const cases = {
        {"Enter", "12\n", "12\r\n", {"12\n"}},
        {"CR, as the settings turn it into LF", "12\r", "12\r\n", {"12\n"}},
        {"two lines, read one at a time", "1\n2\n", "1\r\n2\r\n", {"1\n", "2\n"}},
        {"an empty line", "\n", "\r\n", {"\n"}},
        {"erase",
         "12\x7f"
         "3\n",
         "12" + erased(1) + "3\r\n",
         {"13\n"}},
        {"Ctrl-H erases whatever the erase key", "12\b3\n", "12" + erased(1) + "3\r\n", {"13\n"}},
        {"the erase key the settings give",
         "12#3\n",
         "12" + erased(1) + "3\r\n",
         {"13\n"},
         {.erase = '#'}},
        {"erase on an empty line does nothing",
         "\x7f\x7f"
         "4\n",
         "4\r\n",
         {"4\n"}},
        {"erase takes a whole character",
         "\u00e9\x7f"
         "e\n",
         "\u00e9" + erased(1) + "e\r\n",
         {"e\n"}},
        {"erase takes a control's two columns",
         "\x01\x7f"
         "5\n",
         "^A" + erased(2) + "5\r\n",
         {"5\n"}},
        {"kill",
         "abc\x15"
         "d\n",
         "abc" + erased(3) + "d\r\n",
         {"d\n"}},
        {"kill of a line of controls", "\x01\u009b\x15\n", "^A^[[" + erased(5) + "\r\n", {"\n"}},
        {"word erase: the last word and the blanks after it",
         "ab cd  \x17x\n",
         "ab cd  " + erased(4) + "x\r\n",
         {"ab x\n"}},
        {"word erase of the only word", "abc\x17\n", "abc" + erased(3) + "\r\n", {"\n"}},
        {"word erase: a tab is a blank",
         "ab\tcd\x17\x17x\n",
         "ab      cd" + erased(2) + erased(6) + erased(2) + "x\r\n",
         {"x\n"}},
        {"a tab to the next multiple of 8 columns",
         "a\tb\t\n",
         "a       b       \r\n",
         {"a\tb\t\n"}},
        {"a tab at a tab stop: 8 columns",
         "12345678\tx\n",
         "12345678        x\r\n",
         {"12345678\tx\n"}},
        {"erase of a tab takes its columns",
         "abc\t\x7f"
         "d\n",
         "abc     " + erased(5) + "d\r\n",
         {"abcd\n"}},
        {"the end key gives the line without its LF",
         "12\x04"
         "34\n",
         "1234\r\n",
         {"12", "34\n"}},
        {"the end key on an empty line ends the input",
         "\x04"
         "5\n",
         "",
         {}},
        {"keys not set are typed",
         "1\x15\x17\n",
         "1^U^W\r\n",
         {"1\x15\x17\n"},
         {.kill = '\0', .word_erase = '\0'}},
        {"a character cut short shows as it came",
         "\xc3"
         "a\n",
         "\xc3"
         "a\r\n",
         {"\xc3"
          "a\n"}},
    };
    for (auto const& c : cases) {
        session const got = type(c.typed, c.keys);
        EXPECT_EQ(got.echo, c.echo) << c.what;
        EXPECT_EQ(got.reads, c.reads) << c.what;
    }
}

TEST(TypedLine, ALineIsReadInPiecesAsLargeAsTheReadAsks)
{
    EXPECT_EQ(type("12345\n6\n", {}, 2).reads, (lines{"12", "34", "5\n", "6\n"}));
    EXPECT_EQ(type("123\n", {}, 1).reads, (lines{"1", "2", "3", "\n"}));
}

TEST(TypedLine, EraseAtTheStartOfAScreenLineGoesBackOverItsStart)
{
    // The echo wraps at column 80 as the screen does; the erase goes up a
    // line to column 80 and blanks it.
    std::string const row(80, 'a');
    session const got = type(row +
                             "\x7f\x7f"
                             "b\n");
    EXPECT_EQ(got.echo, row + "\r\n\x1b[A\x1b[80G\x1b[K" + erased(1) + "b\r\n");
    EXPECT_EQ(got.reads, lines{std::string(78, 'a') + "b\n"});
}

TEST(TypedLine, BeyondTheLongestLineTypingIsDroppedAndTheKeysStillWork)
{
    std::string const longest(typed_line::longest, '1');
    session const full = type(longest + "23\n");
    EXPECT_EQ(full.reads, lines{longest + "\n"});
    EXPECT_EQ(full.echo.find('2'), std::string::npos);

    // The erase makes room again: the next character typed is kept.
    session const edited = type(longest +
                                "2\x7f"
                                "3\n");
    EXPECT_EQ(edited.reads, lines{longest.substr(1) + "3\n"});
    EXPECT_TRUE(edited.echo.ends_with("1\b \b3\r\n"))
        << edited.echo.substr(edited.echo.size() - 20);

    // And the kill takes the whole of it.
    EXPECT_EQ(type(longest + "\x15"
                             "4\n")
                  .reads,
              lines{"4\n"});
}

TEST(TypedLine, AfterAContinueThePromptAndTheLineSoFarShowAgain)
{
    // Continued in the foreground after a stop, the program finds the flag
    // the SIGCONT handler sets when the wait for a key is interrupted: the
    // shell has written on the screen meanwhile, so the prompt and the line
    // so far are shown again on a line of their own, and the line goes on.
    keyboard const& terminal = the_keyboard();
    ASSERT_GE(terminal.slave, 0);
    terminal.set({});
    struct sigaction interrupting {};
    interrupting.sa_handler = [](int) {};  // no SA_RESTART: the read ends
    sigemptyset(&interrupting.sa_mask);
    struct sigaction before {};
    ::sigaction(SIGUSR1, &interrupting, &before);
    memory_file file;
    std::string line;
    {
        frame::terminal_console screen(file.fd(), {});
        typed_line typing(terminal.slave, screen, "Rows :- ", true);
        pthread_t const reader = ::pthread_self();
        std::thread user([&] {
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            auto const shown = [&](std::string_view text) {
                return file.text().find(text) != std::string::npos;
            };
            EXPECT_EQ(::write(terminal.master, "12", 2), 2);
            while (!shown("12") && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            frame::platform::posix::keyboard_terminal.continued = 1;
            while (!shown("Rows :- 12") && std::chrono::steady_clock::now() < deadline) {
                ::pthread_kill(reader, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(::write(terminal.master, "3\n", 2), 2);
        });
        unsigned char bytes[64];
        long const got = typing.read(bytes, sizeof bytes);
        user.join();
        if (got > 0) {
            line.assign(reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(got));
        }
    }
    ::sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(file.text(), "12\r\x1b[KRows :- 123\r\n");
    EXPECT_EQ(line, "123\n");
}

}  // namespace
