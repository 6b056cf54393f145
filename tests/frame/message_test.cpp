// How a message shows what came from the command line: operands quoted and
// escaped, the program's name escaped, characters whole. The programs'
// messages themselves, under hostile names and operands, are tested in
// command_line_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/program/message.hpp"

namespace {

using frame::detail::first_character_size;
using frame::detail::name_program;
using frame::detail::shown_name;

// Called by its full name: std::quoted would win an unqualified call with a
// std::string.
std::string quoted(std::string const& text)
{
    return std::string(frame::detail::quoted(text).view());
}

struct shown_case {
    std::string text;
    std::string shown;
};

TEST(Message, OperandsAreQuotedWithEveryControlAndInvalidByteEscaped)
{
    std::vector<shown_case> const cases = {
        {"abc", "'abc'"},
        {"", "''"},
        {"a'b\\c", R"('a\'b\\c')"},
        {"a\nb\tc", R"('a\nb\tc')"},
        // C0 and DEL.
        {std::string("\0\x01\x1f", 3), R"('\000\001\037')"},
        {"\x1b]2;title\x07\x1b[41m", R"('\033]2;title\007\033[41m')"},
        {"\x7f", R"('\177')"},
        // C1, as raw bytes and as UTF-8 (U+0080, U+009B, U+009F).
        {"\x80\x9b\x9f", R"('\200\233\237')"},
        {"\xc2\x80|\xc2\x9b"
         "31m|\xc2\x9f",
         R"('\302\200|\302\23331m|\302\237')"},
        // Printable characters from U+00A0 on, of 2, 3 and 4 bytes, stay
        // whole, whatever bytes their UTF-8 holds (U+041F is D0 9F, U+201B
        // is E2 80 9B).
        {"\xc2\xa0|é|€|\xf0\x9d\x84\x9e", "'\xc2\xa0|é|€|\xf0\x9d\x84\x9e'"},
        {"Привет \xe2\x80\x9b", "'Привет \xe2\x80\x9b'"},
        // Invalid UTF-8, byte by byte: bytes that start nothing, sequences
        // cut short (at the end and before another character), overlong
        // forms, a surrogate, a code past U+10FFFF.
        {"\xff\xfe\xc0\xc1\xf5", R"('\377\376\300\301\365')"},
        {"\xe2\x82", R"('\342\202')"},
        {"\xe2\x82x\xf0\x9f\x98", R"('\342\202x\360\237\230')"},
        {"\xc2\xe2\x82\xac", "'\\302\xe2\x82\xac'"},
        {"\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf", R"('\300\257\340\200\257\360\200\200\257')"},
        {"\xed\xa0\x80", R"('\355\240\200')"},
        {"\xf4\x90\x80\x80", R"('\364\220\200\200')"},
        {"\xf4\x8f\xbf\xbf", "'\xf4\x8f\xbf\xbf'"},
        // Bidirectional controls and invisible format characters, at both
        // ends of each range, escaped as controls are; their neighbours
        // (U+200A, U+2010, U+2029, U+2065, U+206A, U+FEFE) stand.
        {"a\xe2\x80\xae"
         "b\xe2\x80\xaa",
         R"('a\342\200\256b\342\200\252')"},
        {"\xe2\x81\xa6\xe2\x81\xa9", R"('\342\201\246\342\201\251')"},
        {"\xe2\x80\x8b\xe2\x80\x8f\xe2\x81\xa0\xe2\x81\xa4",
         R"('\342\200\213\342\200\217\342\201\240\342\201\244')"},
        {"\xef\xbb\xbfx\xc2\xad", R"('\357\273\277x\302\255')"},
        {"\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x81\xa5\xe2\x81\xaa\xef\xbb\xbe",
         "'\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x81\xa5\xe2\x81\xaa\xef\xbb\xbe'"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(quoted(c.text), c.shown) << c.shown;
    }
}

TEST(Message, TheNameIsEscapedWithoutQuotesAndTheBuiltNameStandsInForNone)
{
    std::vector<shown_case> const cases = {
        {"number_rhombus", "number_rhombus"},
        {"it's", "it's"},
        {"a\\b", R"(a\\b)"},
        {"x\x1b]2;PWNED\x07\x1b[41m", R"(x\033]2;PWNED\007\033[41m)"},
        {"\xc2\x9b"
         "31m\x9b",
         R"(\302\23331m\233)"},
        {"\xe2\x82", R"(\342\202)"},
        {"é", "é"},
        {"", "built_name"},
    };
    for (auto const& c : cases) {
        name_program("built_name", c.text);
        EXPECT_EQ(shown_name().view(), c.shown) << c.shown;
    }
    // No argv[0] at all: the platform gives no name.
    name_program("built_name", {});
    EXPECT_EQ(shown_name().view(), "built_name");
}

TEST(Message, TheFirstCharacterIsAWholeUtf8SequenceOrOneByte)
{
    struct size_case {
        std::string text;
        std::size_t size;
    };
    std::vector<size_case> const cases = {
        {"", 0},
        {"x5", 1},
        {"é.", 2},
        {"\xc2\x9b"
         "31m",
         2},
        {"€", 3},
        {"\xf0\x9d\x84\x9e", 4},
        {"\xff", 1},
        {"\x9b", 1},
        {"\xe2\x82", 1},
        {"\xe2\x82x", 1},
        {"\xed\xa0\x80", 1},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(first_character_size(c.text), c.size) << quoted(c.text);
    }
}

}  // namespace
