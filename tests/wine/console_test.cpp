// The Windows programs on a console, under wine in a tmux pane of 80x25:
// one table of runs, each typed as a user would. For each: the prompt, the
// typed answer and the exact screen the figure leaves (the glyphs of the
// codes outside printable ASCII as the Linux build shows them in UTF-8); the
// key that ends the wait; the exit status; and the console's modes after
// the end, as a Windows program on the same console sees them
// (console_session.cpp), besides the Unix terminal's own settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"
#include "support/terminal.hpp"

namespace {

using testing_support::read_file;
using testing_support::terminal;
using testing_support::trimmed;

constexpr std::size_t pane_height = 25;

// The screen the text leaves when written from the top of the 80-column
// screen (support/terminal.hpp).
std::vector<std::string> screen_of(std::string const& text)
{
    return testing_support::glyph_screen(text, pane_height);
}

// A Unix path as wine names it: on drive Z:, which is the root.
std::string windows_path(std::string const& path)
{
    std::string text = "Z:" + path;
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

// The program run by console_session, which reports the console's modes
// to {dir}/modes; the pane's shell keeps the terminal's settings around it.
testing_support::launch in_session(std::string const& program, std::string const& dir)
{
    std::vector<std::string> words = testing_support::program_words(program);
    std::string const file = words.back();
    words.pop_back();
    words.emplace_back(CONSOLE_SESSION_PATH);
    words.push_back(windows_path(dir + "/modes"));
    words.push_back(windows_path(file));
    return {
        .program = words.front(), .arguments = {words.begin() + 1, words.end()}, .settings = true};
}

struct console_case {
    char const* name;
    char const* program;
    // Typed, then Enter: text, and keys as tmux names them in braces
    // ("{BSpace}"); none for a program that asks nothing.
    std::optional<std::vector<std::string>> answer;
    std::string shown;   // what the screen shows once the figure is drawn
    char const* key;     // the key that ends the wait, as tmux names it
    char const* status;  // the exit status the shell sees
};

// Test messages show a case by its name.
void PrintTo(console_case const& c, std::ostream* out) { *out << c.name; }

std::string figure_for(char const* program, int n)
{
    return figure_table::figure_of(program).text(n);
}

std::vector<console_case> const& cases()
{
    // Under wine, Ctrl-C reaches a console program as a console control
    // event even with processed input off (on Windows it is a key there):
    // the program then takes the way out of a Ctrl-C while drawing, and
    // ends as the system ends a program on Ctrl-C (STATUS_CONTROL_C_EXIT,
    // 0xC000013A, whose low byte the shell sees).
    static std::vector<console_case> const table = {
        {"SmallFigure",
         "number_pyramid",
         {{"4"}},
         "Rows :- 4\n" + figure_for("number_pyramid", 4),
         "x",
         "0"},
        {"GlyphRows",
         "letter_steps",
         {{"97"}},
         "Enter No.of Rows:97\n" + figure_for("letter_steps", 97),
         "F5",
         "0"},
        {"RowsOfEightyColumns",
         "descending_stack",
         {{"40"}},
         "enter your number :- 40\n" + figure_for("descending_stack", 40),
         "Enter",
         "0"},
        {"AsksNothing", "starred_wedge", std::nullopt, figure_for("starred_wedge", 0), "q", "0"},
        // The console's own line editing: what the read gets is the line as
        // it stands at Enter, "  3x", whose number is 3.
        {"LineEditing",
         "number_pyramid",
         {{"  9", "{BSpace}", "3x"}},
         "Rows :-   3x\n" + figure_for("number_pyramid", 3),
         "a",
         "0"},
        {"NoNumber",
         "number_rhombus",
         {{"abc"}},
         "Rows :- abc\nnumber_rhombus: no row count was entered\n",
         "Escape",
         "1"},
        {"CtrlCUnderWine",
         "number_pyramid",
         {{"2"}},
         "Rows :- 2\n" + figure_for("number_pyramid", 2),
         "C-c",
         "58"},
    };
    return table;
}

class WineConsole : public testing::TestWithParam<console_case> {};

TEST_P(WineConsole, DrawsWaitsForOneKeyAndPutsTheModesBack)
{
    console_case const& c = GetParam();
    testing_support::scratch_dir const scratch;
    ASSERT_FALSE(scratch.path().empty());
    std::string const& dir = scratch.path();
    {
        terminal term(in_session(c.program, dir));
        if (c.answer) {
            std::string const prompt = figure_table::prompt_on_screen(c.program);
            // Wine's first start in a pane takes a while.
            ASSERT_TRUE(term.wait_for([&](auto const& s) { return !s.empty() && s[0] == prompt; },
                                      std::chrono::seconds(60)))
                << c.name << ": no prompt\n"
                << term.screen_text();
            for (std::string const& piece : *c.answer) {
                if (piece.starts_with('{')) {
                    term.press(piece.substr(1, piece.size() - 2));
                } else {
                    term.type(piece);
                }
            }
            term.press("Enter");
        }
        std::vector<std::string> const expected = screen_of(c.shown);
        EXPECT_TRUE(
            term.wait_for([&](auto const& s) { return s == expected; }, std::chrono::seconds(60)))
            << c.name << ":\n"
            << term.screen_text();
        // Drawn, and waiting for the key.
        EXPECT_EQ(read_file(term.dir() + "/status"), "") << c.name << " ended without a key";
        term.press(c.key);
        EXPECT_EQ(trimmed(term.wait_for_file("status", std::chrono::seconds(30))), c.status)
            << c.name;
        EXPECT_EQ(term.screen(), expected) << c.name << ": the screen changed at the end";
        term.wait_for_file("after");
        EXPECT_EQ(read_file(term.dir() + "/before"), read_file(term.dir() + "/after"))
            << c.name << ": the terminal's settings";
    }
    // input BEFORE AFTER, output BEFORE AFTER
    std::string const modes = read_file(dir + "/modes");
    std::vector<std::string> words;
    for (std::size_t at = 0; at < modes.size();) {
        std::size_t const end = std::min(modes.find_first_of(" \n", at), modes.size());
        if (end > at) {
            words.push_back(modes.substr(at, end - at));
        }
        at = end + 1;
    }
    ASSERT_EQ(words.size(), 6U) << c.name << ": " << modes;
    EXPECT_EQ(words[2], words[1]) << c.name << ": the input mode";
    EXPECT_EQ(words[5], words[4]) << c.name << ": the output mode";
}

INSTANTIATE_TEST_SUITE_P(Table, WineConsole, testing::ValuesIn(cases()),
                         [](testing::TestParamInfo<console_case> const& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
