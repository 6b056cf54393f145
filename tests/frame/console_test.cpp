// The console's formats, the indent rule, the block-wise stream output and
// the 80-column terminal emulation, checked on the bytes the console writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/console.hpp"
#include "frame/consoles/terminal_echo.hpp"
#include "support/memory_file.hpp"

namespace {

using frame::stream_console;
using frame::stream_state;
using frame::terminal_console;
using testing_support::memory_file;

std::string stream(std::function<void(stream_console&)> const& draw)
{
    memory_file file;
    std::vector<char> buffer(stream_state::buffer_size);
    stream_state state{file.fd(), buffer.data(), buffer.data()};
    {
        stream_console out(state);
        draw(out);
    }
    state.flush();
    return file.text();
}

std::string screen(std::function<void(terminal_console&)> const& draw)
{
    memory_file file;
    auto out = std::make_unique<terminal_console>(file.fd(), frame::terminal_setup{});
    draw(*out);
    out->flush();
    return file.text();
}

struct format_case {
    char const* name;
    std::function<void(stream_console&)> call;
    std::string expected;
};

TEST(Console, EveryFormatWritesWhatTheTableSays)
{
    format_case const cases[] = {
        {"%d positive", [](auto& o) { o.printf("%d", 42); }, "42"},
        {"%d negative", [](auto& o) { o.printf("%d", -32768); }, "-32768"},
        {"%d zero", [](auto& o) { o.printf("%d", 0); }, "0"},
        {"%d wide counter", [](auto& o) { o.printf("%d", 536'887'296); }, "536887296"},
        {"%3d one digit", [](auto& o) { o.printf("%3d", 7); }, "  7"},
        {"%3d negative", [](auto& o) { o.printf("%3d", -5); }, " -5"},
        {"%3d fills", [](auto& o) { o.printf("%3d", 100); }, "100"},
        {"%3d widens", [](auto& o) { o.printf("%3d", 1234); }, "1234"},
        {"%3d most negative", [](auto& o) { o.printf("%3d", -32768); }, "-32768"},
        {"%2d one digit", [](auto& o) { o.printf("%2d", 9); }, " 9"},
        {"%2d fills", [](auto& o) { o.printf("%2d", 12); }, "12"},
        {"%2d widens", [](auto& o) { o.printf("%2d", 100); }, "100"},
        {"%5d", [](auto& o) { o.printf("%5d", 6); }, "    6"},
        {"%5d fills", [](auto& o) { o.printf("%5d", 10000); }, "10000"},
        {"%5d widens", [](auto& o) { o.printf("%5d", 32895); }, "32895"},
        {"%5d six digits", [](auto& o) { o.printf("%5d", 123456); }, "123456"},
        {"%d then space", [](auto& o) { o.printf("%d ", 0); }, "0 "},
        {"%c", [](auto& o) { o.printf("%c", 65); }, "A"},
        {"%c low 8 bits", [](auto& o) { o.printf("%c", 256 + 66); }, "B"},
        {"%c negative", [](auto& o) { o.printf("%c", -191); }, "A"},
        {"%3c", [](auto& o) { o.printf("%3c", 65); }, "  A"},
        {"%3c of a signed byte", [](auto& o) { o.printf("%3c", static_cast<signed char>(-128)); },
         "  \x80"},
        {"text", [](auto& o) { o.printf("SECOND METHOD :- \n\n"); }, "SECOND METHOD :- \n\n"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(stream(c.call), c.expected) << c.name;
    }
}

TEST(Console, IndentIsMaxOfOneAndTheWidthsMagnitude)
{
    struct indent_case {
        int width;
        std::size_t spaces;
    };
    indent_case const cases[] = {
        {0, 1},          {1, 1},           {-1, 1},           {3, 3},
        {-7, 7},         {40 - 3 * 13, 1}, {40 - 3 * 14, 2},  {40 - 3 * 15, 5},
        {-32768, 32768}, {100000, 100000}, {-200000, 200000},
    };
    for (auto const& c : cases) {
        std::string const expected(c.spaces, ' ');
        EXPECT_EQ(stream([&](auto& o) { o.printf("%*s", c.width, " "); }), expected) << c.width;
        EXPECT_EQ(stream([&](auto& o) { o.printf("%*c", c.width, ' '); }), expected) << c.width;
    }
}

TEST(Console, IndentAlignsItsItemByTheWidthsSign)
{
    EXPECT_EQ(stream([](auto& o) { o.printf("%*c", 3, 'x'); }), "  x");
    EXPECT_EQ(stream([](auto& o) { o.printf("%*c", -3, 'x'); }), "x  ");
    EXPECT_EQ(stream([](auto& o) { o.printf("%*s", 0, "y"); }), "y");
}

// To a file or pipe nothing is written before the end but whole 512-byte
// blocks; what is left goes out at the end.
TEST(Console, StreamWritesOnlyWholeBlocksBeforeTheEnd)
{
    memory_file file;
    std::vector<char> buffer(stream_state::buffer_size);
    stream_state state{file.fd(), buffer.data(), buffer.data()};
    std::size_t total = 0;
    std::size_t previous = 0;
    std::size_t writes = 0;
    {
        stream_console out(state);
        out.printf("Rows :- ");
        total += 8;
        EXPECT_EQ(file.size(), 0U);
        for (int value = 0; value < 100000; ++value) {
            out.printf("%5d", value);
            total += 5;
            std::size_t const now = file.size();
            EXPECT_EQ(now % stream_state::block_size, 0U);
            writes += now != previous ? 1 : 0;
            previous = now;
        }
        // Many blocks go out in each write: 64 KiB at a time.
        EXPECT_GT(writes, 5U);
        EXPECT_EQ(previous, writes * stream_console::write_size);
        out.printf("%*s", -100000, " ");
        total += 100000;
        EXPECT_EQ(file.size() % stream_console::write_size, 0U);
    }
    EXPECT_LT(total - file.size(), stream_console::write_size + 64);
    state.flush();
    EXPECT_EQ(file.size(), total);
}

TEST(Console, StreamKeepsBytesAsTheyAre)
{
    std::string expected = "a\n";
    expected += '\0';
    expected += "\x1b\x0a\xff";
    EXPECT_EQ(stream([](auto& o) {
                  o.printf("a\n");
                  o.printf("%c", 0);
                  o.printf("%c", 27);
                  o.printf("%c", 10);
                  o.printf("%c", 255);
              }),
              expected);
}

TEST(Console, TerminalClearsHomesAndWritesLineEndsAsCrLf)
{
    EXPECT_EQ(screen([](auto& o) {
                  o.clrscr();
                  o.printf("Rows :- ");
                  o.printf("\n");
                  o.printf("%3d", 1);
              }),
              "\x1b[25m\x1b[2J\x1b[HRows :- \r\n  1");
}

TEST(Console, TerminalWrapsAtColumnEighty)
{
    // A row of exactly 80 characters and "\n": the wrap, then an empty line.
    std::string const exact = screen([](auto& o) {
        o.printf("%*s", 79, " ");
        o.printf("%c", 'x');
        o.printf("\n");
    });
    EXPECT_EQ(exact, std::string(79, ' ') + "x\r\n\r\n");

    // 80-character rows with no "\n" stack one per line.
    std::string const stacked = screen([](auto& o) {
        for (int row = 0; row < 3; ++row) {
            o.printf("%*s", 77, " ");
            o.printf("%3d", row);
        }
    });
    std::string expected;
    for (int row = 0; row < 3; ++row) {
        expected += std::string(79, ' ') + std::to_string(row) + "\r\n";
    }
    EXPECT_EQ(stacked, expected);

    // A longer row continues on the next line; the column count goes on
    // from where the row left off.
    std::string const longer = screen([](auto& o) {
        o.printf("%*s", -83, " ");
        o.printf("%d", 12345);
        o.printf("\n");
    });
    EXPECT_EQ(longer, std::string(80, ' ') + "\r\n" + "   12345\r\n");
}

// The terminal writes a number as the stream does, whatever column it starts
// in: in one piece when it ends before column 80, split by the line's end
// when it reaches it.
template <class Draw>
void expect_wrapped_stream(Draw const& draw, std::string const& name)
{
    std::string wrapped;
    int column = 0;
    for (char const c : stream(draw)) {
        wrapped += c;
        if (++column == terminal_console::screen_columns) {
            wrapped += "\r\n";
            column = 0;
        }
    }
    EXPECT_EQ(screen(draw), wrapped) << name;
}

TEST(Console, TerminalNumbersAreTheStreamsAtEveryColumn)
{
    int const values[] = {0, 7, -5, 42, 100, 1234, 9999, 10000, 123456, -32768, 536'887'296};
    for (int start = 1; start <= terminal_console::screen_columns; ++start) {
        for (int const value : values) {
            std::string const name =
                std::to_string(value) + " from column " + std::to_string(start);
            auto const before = [start](auto& o) { o.printf("%*s", -start, " "); };
            expect_wrapped_stream([&](auto& o) { before(o), o.printf("%3d", value); },
                                  "%3d " + name);
            expect_wrapped_stream([&](auto& o) { before(o), o.printf("%2d", value); },
                                  "%2d " + name);
            expect_wrapped_stream([&](auto& o) { before(o), o.printf("%5d", value); },
                                  "%5d " + name);
            expect_wrapped_stream([&](auto& o) { before(o), o.printf("%d", value); }, "%d " + name);
            expect_wrapped_stream([&](auto& o) { before(o), o.printf("%d ", value); },
                                  "%d_ " + name);
        }
    }
}

TEST(Console, NumbersComeOutRightInWhateverOrderTheyCome)
{
    // The table of small numbers is filled as far as the values reach, a
    // block at a time: values that jump ahead, come back, cross a block's
    // edge, or need the table only for an eight-digit number's high part.
    // Each order runs in a fresh process (ctest runs every test alone), so
    // the first value meets an empty table.
    std::vector<std::vector<int>> const orders = {
        {12'345'678, 1'234, 1'233, 1'299, 1'300, 0},
        {7, 250, 99, 100, 199, 200, 9'999, 10'000, 5'000, 101},
        {9'999, 0, 1, 9, 10, 98'765'432, 9'876, 42},
    };
    for (auto const& values : orders) {
        std::string expected;
        for (int const value : values) {
            expected += std::to_string(value) + " ";
        }
        auto const draw = [&values](auto& o) {
            for (int const value : values) {
                o.printf("%d ", value);
            }
        };
        EXPECT_EQ(stream(draw), expected);
        expect_wrapped_stream(draw, expected);
    }
}

TEST(Console, TerminalColumnRestartsAfterClearAndEnter)
{
    std::string const text = screen([](auto& o) {
        o.printf("%*s", 70, " ");
        o.clrscr();
        o.printf("%*s", 79, " ");
        frame::detail::terminal_echo(o).echoed(true, 0);  // the Enter that ended a typed answer
        o.printf("%*s", 5, " ");
        o.printf("x");
    });
    EXPECT_EQ(text, std::string(70, ' ') + "\x1b[25m\x1b[2J\x1b[H" + std::string(84, ' ') + "x");
}

TEST(Console, TerminalShowsCodePage437GlyphsAndNoControlBytes)
{
    struct glyph_case {
        int code;
        char const* shown;
    };
    glyph_case const cases[] = {
        {0, " "},        {1, "\u263A"},   {7, "\u2022"},   {8, "\u25D8"},   {9, "\u25CB"},
        {13, "\u266A"},  {27, "\u2190"},  {31, "\u25BC"},  {127, "\u2302"}, {128, "\u00C7"},
        {155, "\u00A2"}, {176, "\u2591"}, {205, "\u2550"}, {224, "\u03B1"}, {254, "\u25A0"},
        {255, "\u00A0"}, {65, "A"},       {32, " "},       {126, "~"},      {256 + 27, "\u2190"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(screen([&](auto& o) { o.printf("%c", c.code); }), c.shown) << c.code;
    }
    // Code 10 ends the line, like "\n".
    EXPECT_EQ(screen([](auto& o) { o.printf("%3c", 10); }), "  \r\n");

    // Every code from 0 to 255: one column each, and no byte below 32 or 127
    // reaches the terminal except the CR LF of the wrap and of code 10.
    std::string const all = screen([](auto& o) {
        for (int code = 0; code < 256; ++code) {
            o.printf("%c", code);
        }
    });
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto const byte = static_cast<unsigned char>(all[i]);
        if (byte == '\r') {
            ASSERT_EQ(all.at(i + 1), '\n');
            ++i;
            continue;
        }
        EXPECT_TRUE(byte >= 32 && byte != 127) << "control byte " << int(byte) << " at " << i;
    }
}

TEST(Console, TerminalGlyphsCountOneColumnEach)
{
    // 79 glyphs and one more: the wrap comes after the 80th, whatever their
    // byte lengths.
    std::string const text = screen([](auto& o) {
        for (int cell = 0; cell < 80; ++cell) {
            o.printf("%c", 200);
        }
        o.printf("%c", 'z');
    });
    std::string expected;
    for (int cell = 0; cell < 80; ++cell) {
        expected += "\u255A";
    }
    expected += "\r\nz";
    EXPECT_EQ(text, expected);
}

// The stop the tests below set in place of the frame's: it says the error's
// text and ends the process (a death test's child) with status 3.
[[noreturn]] void test_stop(int error_number)
{
    std::fprintf(stderr, "stopped: %s\n", std::strerror(error_number));
    std::_Exit(3);
}

struct failed_write_case {
    char const* name;
    // Writes to a descriptor that takes nothing (/dev/full).
    std::function<void(int fd)> draw;
};

TEST(Console, AFailedWriteStopsTheDrawing)
{
    failed_write_case const cases[] = {
        {"terminal, a line's end",
         [](int fd) {
             terminal_console out(fd, {});
             out.printf("x");  // held: the line has not ended
             out.printf("\n");
         }},
        {"terminal, a flush",
         [](int fd) {
             terminal_console out(fd, {});
             out.printf("x");
             out.flush();
         }},
        {"terminal, the clear",
         [](int fd) {
             terminal_console out(fd, {});
             out.clrscr();
         }},
        {"stream, a full buffer",
         [](int fd) {
             std::vector<char> buffer(stream_state::buffer_size);
             stream_state state{fd, buffer.data(), buffer.data()};
             stream_console out(state);
             for (std::size_t i = 0; i <= stream_state::write_size; ++i) {
                 out.printf("x");
             }
         }},
        {"stream, the end",
         [](int fd) {
             std::vector<char> buffer(stream_state::buffer_size);
             stream_state state{fd, buffer.data(), buffer.data()};
             {
                 stream_console out(state);
                 out.printf("x");
             }
             state.flush();
         }},
    };
    for (auto const& c : cases) {
        // The stop is called with the write's error, and nothing after the
        // failed write runs: the child would end with status 0 otherwise.
        EXPECT_EXIT(
            {
                frame::set_write_error_stop(test_stop);
                int const fd = ::open("/dev/full", O_WRONLY);
                c.draw(fd);
                std::_Exit(0);
            },
            testing::ExitedWithCode(3), "stopped: No space left on device")
            << c.name;
    }
}

TEST(Console, ACopyDropsWhatItCannotWrite)
{
    // The prompt's copy on standard error: its failed writes are not the
    // figure's, and the program goes on.
    EXPECT_EXIT(
        {
            frame::set_write_error_stop(test_stop);
            int const fd = ::open("/dev/full", O_WRONLY);
            frame::terminal_setup copy;
            copy.copy_only = true;
            terminal_console out(fd, copy);
            out.printf("Rows :- \n");
            out.flush();
            out.clrscr();
            std::fprintf(stderr, "went on");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^went on$");
}

}  // namespace
