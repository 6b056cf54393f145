// The letter figures on a real terminal (a tmux pane 80 columns wide): rows
// of exactly 80 columns, and rows whose codes lie outside printable ASCII,
// which show as glyphs and leave the screen where the text put it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/letter_model.hpp"
#include "support/process.hpp"
#include "support/terminal.hpp"

namespace {

using letter_model::figure_of;
using letter_model::letter_program;
using testing_support::terminal;
using testing_support::trimmed;

// One screen line as the model sees it: the code shown in each column.
using screen_line = std::vector<unsigned char>;

// How the 80-column screen shows what was written: every code one column,
// code 10 ends the line, a character in column 80 moves on to the next line,
// and the pane shows the last `height` lines (the last one the cursor's).
std::vector<screen_line> visible_lines(std::string const& written, std::size_t height)
{
    std::vector<screen_line> lines(1);
    for (char const byte : written) {
        auto const code = static_cast<unsigned char>(byte);
        if (code == '\n') {
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(code);
        if (lines.back().size() == 80) {
            lines.emplace_back();
        }
    }
    if (lines.size() > height) {
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(height));
    }
    lines.resize(height);
    for (auto& line : lines) {
        while (!line.empty() && (line.back() == ' ' || line.back() == 0)) {
            line.pop_back();  // blanks at the end of a line are not seen
        }
    }
    return lines;
}

std::u32string decoded(std::string const& utf8)
{
    std::u32string text;
    for (std::size_t k = 0; k < utf8.size();) {
        auto const lead = static_cast<unsigned char>(utf8[k]);
        int const extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int e = 1; e <= extra && k + static_cast<std::size_t>(e) < utf8.size(); ++e) {
            cp = (cp << 6) |
                 (static_cast<unsigned char>(utf8[k + static_cast<std::size_t>(e)]) & 0x3F);
        }
        text += cp;
        k += static_cast<std::size_t>(extra) + 1;
    }
    return text;
}

// A few glyphs of the classic PC text screen, for codes the rows below reach.
struct known_glyph {
    unsigned char code;
    char32_t glyph;
};
constexpr known_glyph known_glyphs[] = {
    {1, U'\u263A'},   {7, U'\u2022'},   {8, U'\u25D8'},   {9, U'\u25CB'},   {13, U'\u266A'},
    {27, U'\u2190'},  {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {219, U'\u2588'},
    {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U'\u00A0'},
};

// "" when the pane shows the model's lines: printable ASCII as itself, code 0
// as a blank, every other code as one character outside ASCII, the same one
// for the same code everywhere and a different one for each code; otherwise
// where it does not.
std::string screen_mismatch(std::vector<std::string> const& shown,
                            std::vector<screen_line> const& expected)
{
    if (shown.size() != expected.size()) {
        return std::to_string(shown.size()) + " lines instead of " +
               std::to_string(expected.size());
    }
    std::map<unsigned char, char32_t> glyph_of;
    std::map<char32_t, unsigned char> code_of;
    for (std::size_t line = 0; line < shown.size(); ++line) {
        std::u32string const glyphs = decoded(shown[line]);
        std::string const where = "line " + std::to_string(line);
        if (glyphs.size() != expected[line].size()) {
            return where + ": " + std::to_string(glyphs.size()) + " columns instead of " +
                   std::to_string(expected[line].size());
        }
        for (std::size_t column = 0; column < glyphs.size(); ++column) {
            unsigned char const code = expected[line][column];
            char32_t const glyph = glyphs[column];
            bool fits = false;
            if (code >= 32 && code <= 126) {
                fits = glyph == code;
            } else if (code == 0) {
                fits = glyph == U' ';
            } else {
                fits = glyph >= 0x80 && glyph_of.emplace(code, glyph).first->second == glyph &&
                       code_of.emplace(glyph, code).first->second == code;
                for (auto const& known : known_glyphs) {
                    fits = fits && (known.code != code || known.glyph == glyph);
                }
            }
            if (!fits) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(glyph));
                return where + " column " + std::to_string(column) + ": code " +
                       std::to_string(code) + " shown as " + hex;
            }
        }
    }
    return "";
}

// Runs the program in a pane 80 columns wide, answers n, and waits until the
// pane shows what the model says; a key then ends the program with status 0
// and the screen stays as it was. Returns the screen.
std::vector<std::string> draw(letter_program const& p, int n, int height)
{
    terminal term(testing_support::launch{.program = p.name}, 80, height);
    std::string const answer = std::to_string(n);
    std::string const prompt = figure_table::prompt_of(p.name);
    std::string const prompt_line = figure_table::prompt_on_screen(p.name);
    EXPECT_TRUE(term.wait_for([&](auto const& s) { return !s.empty() && s[0] == prompt_line; }))
        << p.name << ": no prompt";
    term.type(answer);
    term.press("Enter");

    auto const expected = visible_lines(prompt + answer + "\n" + letter_model::figure(p, n),
                                        static_cast<std::size_t>(height));
    bool const shown =
        term.wait_for([&](auto const& s) { return screen_mismatch(s, expected).empty(); },
                      std::chrono::seconds(30));
    std::vector<std::string> screen = term.screen();
    EXPECT_TRUE(shown) << p.name << " " << n << ": " << screen_mismatch(screen, expected) << "\n"
                       << term.screen_text();

    term.press("x");
    EXPECT_EQ(trimmed(term.wait_for_file("status")), "0") << p.name << " " << n;
    EXPECT_EQ(term.screen(), screen) << p.name << " " << n << ": the screen changed at the end";
    return screen;
}

TEST(LetterFiguresOnTerminal, RowsOfEightyColumnsAreFollowedByAnEmptyLine)
{
    struct wide_case {
        char const* program;
        int n;
        int height;
        std::size_t wide_line;    // the screen line of the 80-column row
        std::size_t empty_after;  // empty lines that follow it
        bool fits;                // nothing scrolled: the prompt is on line 0
    };
    wide_case const cases[] = {
        // The row of 15 cells, then "\n\n": two empty lines. The figure is 33
        // lines tall, so the pane is made tall enough to keep all of it.
        {"letter_funnel", 15, 34, 1, 2, true},
        // Row 20, the last: one empty line, then the cursor's line.
        {"letter_countdown", 20, 25, 20, 1, true},
        // Row 40, the last, after the screen has scrolled.
        {"letter_steps", 40, 25, 22, 1, false},
    };
    for (auto const& c : cases) {
        letter_program const& p = figure_of(c.program);
        auto const screen = draw(p, c.n, c.height);
        ASSERT_EQ(screen.size(), static_cast<std::size_t>(c.height)) << c.program;
        EXPECT_EQ(decoded(screen[c.wide_line]).size(), 80U) << c.program;
        for (std::size_t k = 1; k <= c.empty_after; ++k) {
            EXPECT_EQ(screen[c.wide_line + k], "") << c.program << " line " << c.wide_line + k;
        }
        if (c.fits) {
            EXPECT_EQ(screen[0], figure_table::prompt_of(c.program) + std::to_string(c.n))
                << c.program;
        }
    }
}

// No figure of fewer than 97 rows reaches a code below 32, so these screens
// have scrolled; what the pane still shows is compared with the model, line
// for line and column for column.
TEST(LetterFiguresOnTerminal, CodesOutsidePrintableAsciiShowAsGlyphsInPlace)
{
    struct glyph_case {
        char const* program;
        int n;
    };
    // Step row 110 ends with the codes 174 to 255 and 0 to 27 (BEL, BS, TAB,
    // LF, CR and ESC among them); countdown row 219 starts with 27 down to 0
    // and goes on from 255 down to A.
    glyph_case const cases[] = {{"letter_steps", 110}, {"letter_countdown", 219}};
    for (auto const& c : cases) {
        letter_program const& p = figure_of(c.program);
        auto const screen = draw(p, c.n, 25);
        std::u32string shown;
        for (auto const& line : screen) {
            shown += decoded(line);
        }
        EXPECT_NE(shown.find(U'\u2190'), std::u32string::npos) << c.program << ": no ESC glyph";
        EXPECT_NE(shown.find_first_of(U"\u2591\u2588\u03B1\u25A0"), std::u32string::npos)
            << c.program << ": no glyph of a code above 127";
    }
}

}  // namespace
