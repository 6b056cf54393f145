// The glyphs of the classic PC text screen (code page 437) for every
// character code: what the terminal console shows for a code that is not
// printable ASCII, one column each, in the bytes of a character set.
#pragma once

#include <array>
#include <cstddef>

namespace frame {

// The bytes that show one code's glyph: at most four, one column.
struct encoded_glyph {
    std::array<char, 4> bytes;
    unsigned char size;
};

using glyph_table = std::array<encoded_glyph, 256>;

// The glyphs in UTF-8.
glyph_table const& utf8_glyphs();

// The glyph the PC text screen shows for a code, as a Unicode code point:
// the character itself for printable ASCII, a blank for code 0. Code 10 has
// one too, but it ends the line and is never shown.
char32_t glyph_of(unsigned char code);

// A code point in UTF-8 (one to three bytes: every glyph is in the BMP).
encoded_glyph in_utf8(char32_t cp);

// What a set shows for a glyph it does not have.
inline constexpr encoded_glyph unknown_glyph = {{'?'}, 1};

}  // namespace frame
