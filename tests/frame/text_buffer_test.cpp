// The frame's text buffer: appends, also of pieces of the text itself across
// a growth that moves it, and sizes it cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/text/text_buffer.hpp"

namespace {

using frame::detail::text_buffer;

// Text of `size` bytes, all different in their first 64, so that a piece
// read from the wrong place shows.
std::string sample(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>('!' + static_cast<char>(i % 90));
    }
    return text;
}

struct append_case {
    char const* what;
    std::size_t size;  // of the text before the append
    std::function<void(text_buffer&)> append;
    std::function<std::string(std::string const&)> expected;
};

TEST(TextBuffer, AppendsPiecesOfItselfAndOthersAcrossGrowth)
{
    // 64 bytes fill the first allocation exactly (with its null byte, 63
    // do), so every append of more than one byte to them grows the buffer.
    std::vector<append_case> const cases = {
        {"t += t.view()", 63, [](text_buffer& t) { t += t.view(); },
         [](std::string const& s) { return s + s; }},
        {"t.append(t)", 200, [](text_buffer& t) { t.append(t); },
         [](std::string const& s) { return s + s; }},
        {"t += t", 63, [](text_buffer& t) { t += t; }, [](std::string const& s) { return s + s; }},
        {"the end of itself", 63, [](text_buffer& t) { t.append(t.view().substr(10)); },
         [](std::string const& s) { return s + s.substr(10); }},
        {"its middle, twice", 100,
         [](text_buffer& t) {
             t.append(t.view().substr(5, 40));
             t.append(t.view().substr(90, 50));
         },
         [](std::string const& s) {
             std::string const once = s + s.substr(5, 40);
             return once + once.substr(90, 50);
         }},
        {"one byte of itself", 63, [](text_buffer& t) { t += t.view()[62]; },
         [](std::string const& s) { return s + s[62]; }},
        {"an empty piece of itself", 63, [](text_buffer& t) { t.append(t.view().substr(63)); },
         [](std::string const& s) { return s; }},
        {"another text", 63, [](text_buffer& t) { t += std::string(1000, 'x'); },
         [](std::string const& s) { return s + std::string(1000, 'x'); }},
        {"copies of a byte", 0, [](text_buffer& t) { t.append(130, 'y'); },
         [](std::string const&) { return std::string(130, 'y'); }},
        {"resized", 63,
         [](text_buffer& t) {
             t.resize(70);
             t.resize(3);
         },
         [](std::string const& s) { return s.substr(0, 3); }},
    };
    for (auto const& c : cases) {
        std::string const before = sample(c.size);
        text_buffer t(before);
        c.append(t);
        std::string const expected = c.expected(before);
        EXPECT_EQ(std::string(t.view()), expected) << c.what;
        EXPECT_EQ(t.c_str()[t.size()], '\0') << c.what;
    }
}

TEST(TextBufferDeathTest, RefusesSizesItCannotHold)
{
    std::vector<std::function<void()>> const cases = {
        [] { text_buffer().append(SIZE_MAX, 'c'); },
        [] { text_buffer("abc").append(SIZE_MAX - 2, 'c'); },
        [] { text_buffer("abc").append(SIZE_MAX - 3, 'c'); },
        [] { text_buffer("abc").resize(SIZE_MAX); },
    };
    for (auto const& grow : cases) {
        EXPECT_DEATH(grow(), "");
    }
}

}  // namespace
