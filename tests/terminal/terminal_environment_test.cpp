// The console on the terminal as the user has it: the terminal type (TERM),
// the locale's character set, the terminal's own CR, standard output
// redirected away from the terminal, and the end of input typed at the
// prompt. Raw bytes are read from a pseudo-terminal of the test's own; what
// the user sees is read from a tmux pane.
#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/letter_model.hpp"
#include "figures/mirrored_model.hpp"
#include "frame/console.hpp"
#include "support/process.hpp"
#include "support/pty_program.hpp"
#include "support/terminal.hpp"
#include "support/terminal_names.hpp"

namespace {

using mirrored_model::mirrored_row;
using testing_support::pty_program;
using namespace testing_support::terminal_names;

constexpr std::string_view clear_sequence = "\x1b[25m\x1b[2J\x1b[H";

// Runs a program on its own terminal: types `answer` and Enter at the
// prompt, waits until `last` has been drawn, presses a key. Returns the
// terminal's bytes; the status must be 0.
std::string typed_run(std::string const& program, std::string const& prompt,
                      std::string const& answer, std::string const& last,
                      pty_program::options const& how)
{
    pty_program run(program, how);
    EXPECT_TRUE(run.wait_for(prompt)) << program << ": no prompt";
    std::size_t const echo_from = run.bytes().size();
    EXPECT_TRUE(run.type(answer + "\r")) << program;
    EXPECT_TRUE(run.wait_for(last, echo_from)) << program << ": the figure did not end";
    EXPECT_TRUE(run.type("x")) << program;
    EXPECT_EQ(run.finish(), 0) << program;
    return run.bytes();
}

// What the screen is given for a figure's codes, one cell each: `cell(code)`
// for every code but 10, which ends the line like "\n"; the line ends after
// the 80th column too.
std::string laid_out(std::string const& codes,
                     std::function<std::string(unsigned char)> const& cell,
                     std::string_view line_end)
{
    std::string out;
    int column = 0;
    for (char const byte : codes) {
        auto const code = static_cast<unsigned char>(byte);
        if (code != '\n') {
            out += cell(code);
        }
        if (code == '\n' || ++column == 80) {
            out += line_end;
            column = 0;
        }
    }
    return out;
}

// The code point of the glyph a code shows in UTF-8, as the console has it.
char32_t glyph_of(unsigned char code)
{
    frame::encoded_glyph const& glyph = frame::utf8_glyphs()[code];
    auto const lead = static_cast<unsigned char>(glyph.bytes[0]);
    if (glyph.size == 1) {
        return lead;
    }
    char32_t cp = lead & (glyph.size == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < glyph.size; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(glyph.bytes[k]) & 0x3F);
    }
    return cp;
}

// An ISO-8859-1 locale built into a directory of its own, for LOCPATH.
class latin1_locale {
public:
    latin1_locale()
    {
        char pattern[] = "/tmp/figures-locale-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            dir_ = pattern;
            std::string const command =
                "localedef -i en_US -f ISO-8859-1 '" + dir_ + "/en_US.ISO-8859-1' >/dev/null 2>&1";
            built_ = std::system(command.c_str()) == 0 &&
                     std::filesystem::exists(dir_ + "/en_US.ISO-8859-1/LC_CTYPE");
        }
    }
    latin1_locale(latin1_locale const&) = delete;
    latin1_locale& operator=(latin1_locale const&) = delete;
    ~latin1_locale()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    [[nodiscard]] bool built() const { return built_; }
    [[nodiscard]] std::string const& dir() const { return dir_; }

private:
    std::string dir_;
    bool built_ = false;
};

TEST(TerminalEnvironment, GlyphsAreInTheLocalesCharacterSet)
{
    latin1_locale latin1;
    ASSERT_TRUE(latin1.built()) << "localedef could not build en_US.ISO-8859-1";

    // How each code shows: as the UTF-8 console writes it, or as the glyph's
    // character in ASCII or ISO-8859-1 where the set has it, "?" where not.
    auto const utf8 = [](unsigned char code) {
        frame::encoded_glyph const& glyph = frame::utf8_glyphs()[code];
        return std::string(glyph.bytes.data(), glyph.size);
    };
    auto const ascii = [](unsigned char code) {
        char32_t const cp = glyph_of(code);
        return cp < 0x80 ? std::string(1, static_cast<char>(cp)) : "?";
    };
    auto const latin1_of = [](unsigned char code) {
        char32_t const cp = glyph_of(code);
        bool const has = cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF);
        return has ? std::string(1, static_cast<char>(cp)) : "?";
    };
    struct locale_case {
        std::vector<std::string> environment;
        std::function<std::string(unsigned char)> shown;
        // Row 33 ends in codes 127, 128, 129; row 97 in 254, 255, 0, 1.
        std::string row_33_end;
        std::string row_97_end;
        bool ascii_only;
        bool no_c1;
    };
    locale_case const cases[] = {
        {{"LC_ALL=C.UTF-8"},
         utf8,
         "~\u2302\u00C7\u00FC\r\n",
         "\u25A0\u00A0 \u263A\r\n",
         false,
         false},
        {{"LC_ALL=C"}, ascii, "~???\r\n", "?? ?\r\n", true, true},
        {{"LC_ALL=POSIX"}, ascii, "~???\r\n", "?? ?\r\n", true, true},
        {{"LC_ALL=en_US.ISO-8859-1", "LOCPATH=" + latin1.dir()},
         latin1_of,
         "~?\xC7\xFC\r\n",
         "?\xA0 ?\r\n",
         false,
         true},
    };

    // 97 rows reach codes 0, 1, 127, 128 and 255 (row i holds codes i + 64
    // to 2i + 63, modulo 256).
    auto const& steps = letter_model::figure_of("letter_steps");
    std::string const steps_prompt = figure_table::prompt_of("letter_steps");
    std::string const codes = letter_model::figure(steps, 97);
    for (auto const& c : cases) {
        std::string const& name = c.environment[0];
        pty_program::options how{c.environment, 0, ""};
        how.environment.emplace_back("TERM=xterm-256color");
        std::string const bytes = typed_run("letter_steps", steps_prompt, "97", c.row_97_end, how);

        std::string const head = std::string(clear_sequence) + steps_prompt + "97\r\n";
        ASSERT_EQ(bytes.substr(0, head.size()), head) << name;
        std::string const figure = bytes.substr(head.size());
        EXPECT_EQ(figure, laid_out(codes, c.shown, "\r\n")) << name;
        EXPECT_NE(figure.find(c.row_33_end), std::string::npos) << name;
        ASSERT_GE(figure.size(), c.row_97_end.size());
        EXPECT_EQ(figure.substr(figure.size() - c.row_97_end.size()), c.row_97_end) << name;
        for (char const byte : bytes) {
            auto const b = static_cast<unsigned char>(byte);
            ASSERT_FALSE(c.ascii_only && b >= 0x80) << name << ": byte " << int(b);
            ASSERT_FALSE(c.no_c1 && b >= 0x80 && b <= 0x9F) << name << ": C1 control " << int(b);
        }
    }
}

TEST(TerminalEnvironment, AGivenRowCountDrawsTheInteractiveRunsFigure)
{
    // `letter_steps 97` on a terminal: no clear, prompt, read or key wait,
    // but the terminal is set up as for the interactive run, so the bytes
    // are that run's figure: the glyphs in the locale's character set ("?"
    // where ASCII has none, under C) and the line ends the terminal needs
    // (LF alone where it adds the CR itself, so never CR CR LF).
    struct given_case {
        char const* name;
        char const* locale;
        tcflag_t cleared;  // output processing flags cleared on the terminal
        char const* echo;  // the frame's echo of the typed Enter
        char const* row_97_end;
        bool ascii_only;
    };
    given_case const cases[] = {
        {"C.UTF-8, opost onlcr", "LC_ALL=C.UTF-8", 0, "\r\n", "\u25A0\u00A0 \u263A\r\n", false},
        {"C, opost onlcr", "LC_ALL=C", 0, "\r\n", "?? ?\r\n", true},
        {"C.UTF-8, -onlcr", "LC_ALL=C.UTF-8", ONLCR, "\r\n", "\u25A0\u00A0 \u263A\r\n", false},
    };
    std::string const steps_prompt = figure_table::prompt_of("letter_steps");
    for (auto const& c : cases) {
        pty_program::options how{{c.locale, "TERM=xterm-256color"}, c.cleared, ""};
        std::string const typed = typed_run("letter_steps", steps_prompt, "97", c.row_97_end, how);
        std::string const head = std::string(clear_sequence) + steps_prompt + "97" + c.echo;
        ASSERT_EQ(typed.substr(0, head.size()), head) << c.name;
        std::string const figure = typed.substr(head.size());

        how.arguments = {"97"};
        pty_program given("letter_steps", how);
        EXPECT_EQ(given.finish(), 0) << c.name;
        std::string const& bytes = given.bytes();
        EXPECT_EQ(bytes, figure) << c.name;
        ASSERT_GE(bytes.size(), std::string_view(c.row_97_end).size()) << c.name;
        EXPECT_TRUE(bytes.ends_with(c.row_97_end)) << c.name;
        EXPECT_EQ(bytes.find("\r\r"), std::string::npos) << c.name;
        EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << c.name;
        for (char const byte : bytes) {
            auto const b = static_cast<unsigned char>(byte);
            ASSERT_FALSE(c.ascii_only && b >= 0x80) << c.name << ": byte " << int(b);
        }
    }
}

TEST(TerminalEnvironment, NoEscapeSequenceForTerminalTypesThatTakeNone)
{
    // Everything but the clear stays: the figure, its wrap at 80 and its
    // glyphs (two rows past 80 columns, codes 127 and 128).
    std::string const steps_prompt = figure_table::prompt_of("letter_steps");
    struct term_case {
        char const* term;  // nullptr: TERM unset
        bool clears;
    };
    term_case const cases[] = {
        {"xterm-256color", true}, {"vt100", true},   {nullptr, false}, {"", false},
        {"dumb", false},          {"cons25", false}, {"emacs", false},
    };
    std::string const last = "~\u2302\u00C7\u00FC\r\n";  // the end of row 33
    std::string const head = steps_prompt + "33\r\n";
    std::string const figure = typed_run("letter_steps", steps_prompt, "33", last,
                                         {{"LC_ALL=C.UTF-8", "TERM=xterm-256color"}, 0, ""})
                                   .substr(clear_sequence.size() + head.size());
    for (auto const& c : cases) {
        std::string const name = c.term == nullptr ? "unset" : c.term;
        pty_program::options how{
            {"LC_ALL=C.UTF-8", c.term == nullptr ? "TERM" : "TERM=" + name}, 0, ""};
        std::string const bytes = typed_run("letter_steps", steps_prompt, "33", last, how);
        std::string expected = c.clears ? std::string(clear_sequence) : "";
        expected += head;
        expected += figure;
        EXPECT_EQ(bytes, expected) << "TERM " << name;
        if (!c.clears) {
            EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "TERM " << name;
        }
    }
}

TEST(TerminalEnvironment, LinesEndInOneCrWhoeverAddsIt)
{
    // With OPOST and ONLCR the terminal turns LF into CR LF, so the console
    // writes LF; without either it writes CR LF itself. What arrives is CR
    // LF either way, never CR CR LF, including at the wrap after column 80.
    // The echo of the typed Enter is the frame's own, a line end like the
    // others. The message for an end of input at the prompt shares the
    // terminal, and its lines end the same way.
    struct setting_case {
        char const* name;
        tcflag_t cleared;
        char const* echo;
    };
    setting_case const cases[] = {
        {"opost onlcr", 0, "\r\n"},
        {"-onlcr", ONLCR, "\r\n"},
        {"-opost", OPOST, "\r\n"},
    };
    std::string expected;
    for (int m = 1; m <= 15; ++m) {
        std::string const row = mirrored_row(m);
        for (std::size_t at = 0; at < row.size(); at += 80) {
            expected += row.substr(at, 80) + "\r\n";
        }
        if (row.size() % 80 == 0) {
            expected += "\r\n";
        }
    }
    std::string const pyramid_prompt = figure_table::prompt_of("number_pyramid");
    std::string const rhombus_prompt = figure_table::prompt_of("number_rhombus");
    for (auto const& c : cases) {
        pty_program::options how{{"LC_ALL=C.UTF-8", "TERM=xterm-256color"}, c.cleared, ""};
        std::string const bytes = typed_run("number_pyramid", pyramid_prompt, "15",
                                            mirrored_row(15).substr(80) + "\r\n", how);
        std::string whole(clear_sequence);
        whole += pyramid_prompt + "15" + c.echo;
        whole += expected;
        EXPECT_EQ(bytes, whole) << c.name;
        EXPECT_EQ(bytes.find("\r\r"), std::string::npos) << c.name;

        pty_program ended("number_rhombus", how);
        ASSERT_TRUE(ended.wait_for(rhombus_prompt)) << c.name;
        EXPECT_TRUE(ended.type("\x04")) << c.name;
        EXPECT_TRUE(ended.wait_for("entered")) << c.name;
        EXPECT_TRUE(ended.type("x")) << c.name;
        EXPECT_EQ(ended.finish(), 1) << c.name;
        EXPECT_EQ(ended.bytes(), std::string(clear_sequence) + rhombus_prompt +
                                     "\r\nnumber_rhombus: no row count was entered\r\n")
            << c.name;
    }
}

// A program in a pane with TERM set, its exit status kept in {dir}/status,
// its standard output redirected as given.
testing_support::launch in_pane(std::string const& program, std::string const& redirect = "")
{
    return {.program = program, .environment = {"TERM=xterm-256color"}, .redirections = redirect};
}

// The lines a text written from the top of the screen shows, up to the
// cursor's, left out when the text ends with a line end.
lines shown_lines(std::string const& text)
{
    lines shown = testing_support::lines_on_screen(text);
    if (shown.size() > 1 && shown.back().empty()) {
        shown.pop_back();  // the message starts on the cursor's empty line
    }
    return shown;
}

// Waits for the program in the pane to block in its key wait, presses a key
// and returns the exit status.
std::string status_after_key(terminal& term)
{
    int const pid = term.child_pid();
    EXPECT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << "no key wait";
    term.press("x");
    return trimmed(term.wait_for_file("status"));
}

TEST(TerminalEnvironment, RedirectedOutputStillShowsThePromptOnTheTerminal)
{
    // Standard output to a file; standard input and standard error on the
    // terminal. The file gets what a pipe gets, and no more.
    std::string const prompt = figure_table::prompt_of("number_rhombus");
    std::string const shown = figure_table::prompt_on_screen("number_rhombus");
    terminal term(in_pane("number_rhombus", "> {dir}/out"));
    ASSERT_TRUE(term.wait_for([&](lines const& s) { return !s.empty() && s[0] == shown; }))
        << "the prompt is not shown";
    term.type("3");
    term.press("Enter");
    EXPECT_EQ(status_after_key(term), "0");
    std::string figure = prompt;
    for (int const m : {1, 2, 3, 2, 1}) {
        figure += mirrored_row(m) + "\n";
    }
    EXPECT_EQ(read_file(term.dir() + "/out"), figure);
    EXPECT_EQ(testing_support::run_program("number_rhombus", "3\n").out, figure);
    lines const screen = term.screen();
    EXPECT_EQ(screen[0], prompt + "3");
    EXPECT_EQ(screen[1], "");
}

TEST(TerminalEnvironment, KeyWaitForARedirectedFigureIsToldOnTheTerminal)
{
    // Standard output to a file, standard input on the terminal: standard
    // error, when it is that terminal, says what the key wait waits for,
    // and the line is erased after the key (ended, where the terminal takes
    // no escape sequences). The file gets the prompt and the figure alone.
    struct notice_case {
        char const* name;
        char const* program;
        char const* term;
        char const* redirect;
        bool notice;  // the notice is shown during the wait
        bool erased;  // and gone after the key
    };
    notice_case const cases[] = {
        {"asks rows", "number_rhombus", "xterm-256color", "> {dir}/out", true, true},
        {"asks nothing", "starred_wedge", "xterm-256color", "> {dir}/out", true, true},
        {"dumb terminal", "letter_steps", "dumb", "> {dir}/out", true, false},
        {"standard error to a file", "number_rhombus", "xterm-256color", "> {dir}/out 2> {dir}/err",
         false, false},
    };
    for (auto const& c : cases) {
        std::string const program = c.program;
        std::string const notice = program + ": press a key to end";
        bool const asks = figure_table::figure_of(program).prompt.has_value();
        std::string const prompt = figure_table::prompt_of(program);
        bool const prompt_shown = asks && c.notice;
        testing_support::launch how = in_pane(program, c.redirect);
        how.environment = {std::string("TERM=") + c.term};
        terminal term(how);
        // The notice's line: under the prompt and the answer, or the first.
        std::size_t const line = prompt_shown ? shown_lines(prompt + "3").size() : 0;
        if (asks) {
            if (prompt_shown) {
                ASSERT_TRUE(term.wait_for([&](lines const& s) {
                    return !s.empty() && s[0] == figure_table::prompt_on_screen(program);
                })) << c.name;
            } else {
                int const pid = term.child_pid();
                ASSERT_TRUE(wait_until([&] { return testing_support::in_read(pid, 0); })) << c.name;
            }
            term.type("3");
            term.press("Enter");
        }
        int const pid = term.child_pid();
        ASSERT_TRUE(wait_until([&] { return term.in_key_wait(pid); })) << c.name;
        if (c.notice) {
            EXPECT_TRUE(term.wait_for([&](lines const& s) {
                return s.size() > line && s[line] == notice;
            })) << c.name
                << "\n"
                << term.screen_text();
        }
        lines const waiting = term.screen();
        EXPECT_EQ(std::count(waiting.begin(), waiting.end(), notice), c.notice ? 1 : 0)
            << c.name << "\n"
            << term.screen_text();
        term.press("x");
        EXPECT_EQ(trimmed(term.wait_for_file("status")), "0") << c.name;
        lines const after = term.screen();
        EXPECT_EQ(std::count(after.begin(), after.end(), notice), c.notice && !c.erased ? 1 : 0)
            << c.name << "\n"
            << term.screen_text();
        // Nothing below the notice's line: the line ended, or erased in place.
        for (std::size_t i = line + 1; i < after.size(); ++i) {
            EXPECT_EQ(after[i], "") << c.name << ", line " << i << "\n" << term.screen_text();
        }
        std::string const figure = testing_support::run_program(program, "3\n").out;
        EXPECT_EQ(read_file(term.dir() + "/out"), figure) << c.name;
        if (std::string(c.redirect).find("2>") != std::string::npos) {
            EXPECT_EQ(read_file(term.dir() + "/err"), "") << c.name;
        }
    }
}

TEST(TerminalEnvironment, EndOfInputAtThePromptIsToldOnALineOfItsOwn)
{
    // Ctrl-D ends the input where the cursor stands: after the prompt, after
    // a typed answer, or at the start of a line after an Enter or a prompt
    // that ends in one. The message starts a line, with no empty line above.
    struct eof_case {
        char const* name;
        char const* program;
        char const* redirect;
        std::vector<std::string> keys;
        char const* typed;  // what the keys leave on the prompt's last line
        char const* status;
    };
    eof_case const cases[] = {
        {"after the prompt", "number_rhombus", "", {"C-d"}, "", "1"},
        {"after a typed answer", "number_rhombus", "", {"a", "b", "C-d"}, "ab", "1"},
        {"after an Enter", "number_rhombus", "", {"Enter", "C-d"}, "", "1"},
        {"after a prompt ending in a line end", "countdown_rows", "", {"C-d"}, "", "1"},
        {"output redirected", "number_rhombus", "> {dir}/out", {"C-d"}, "", "1"},
    };
    for (auto const& c : cases) {
        // The screen's first lines: the prompt's, then the message; the rest
        // stays empty.
        lines const prompt = shown_lines(figure_table::prompt_of(c.program));
        lines expected = shown_lines(figure_table::prompt_of(c.program) + c.typed);
        expected.push_back(std::string(c.program) + ": no row count was entered");
        expected.resize(25);

        terminal term(in_pane(c.program, c.redirect));
        ASSERT_TRUE(term.wait_for([&](lines const& s) {
            return std::find(s.begin(), s.end(), prompt.back()) != s.end();
        })) << c.name;
        for (auto const& key : c.keys) {
            term.press(key);
        }
        EXPECT_EQ(status_after_key(term), c.status) << c.name;
        EXPECT_EQ(term.screen(), expected) << c.name;
    }
}

TEST(TerminalEnvironment, AFigureAfterAnAnswerEndedByEndOfInputStartsAfterTheEcho)
{
    // The row count typed behind 40 blanks and ended by Ctrl-D twice: the
    // cursor stays at column 49, and the first row goes on from there, as a
    // figure whose count comes through a pipe follows the prompt. On a pane
    // wider than 80 columns only the console's own count wraps it at 80.
    std::string const prompt = figure_table::prompt_of("number_pyramid");
    std::string const shown = figure_table::prompt_on_screen("number_pyramid");
    terminal term(in_pane("number_pyramid"), 100, 25);
    ASSERT_TRUE(term.wait_for([&](lines const& s) { return !s.empty() && s[0] == shown; }));
    term.type(std::string(40, ' ') + "2");
    term.press("C-d");
    term.press("C-d");
    EXPECT_EQ(status_after_key(term), "0");
    lines expected = {prompt + std::string(40, ' ') + "2", mirrored_row(1).substr(80 - 49),
                      mirrored_row(2)};
    expected.resize(25);
    EXPECT_EQ(term.screen(), expected);
}

}  // namespace
