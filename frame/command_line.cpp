/*
 * Turns a program's arguments into a request: run interactively, draw for a given row count, or
 * end with an exit status. read_command_line sets the program's name first, then read_options
 * walks the arguments, answering the first option it meets and collecting operands on the way.
 * Operands are judged only when no option has ended the run, so "abc --help" still prints the
 * help. Help and version text leave through write_out, whose result becomes the exit status.
 */
#include "frame/command_line.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/catalogue.hpp"
#include "frame/message.hpp"
#include "frame/output.hpp"
#include "frame/platform.hpp"

#ifndef FIGURES_PACKAGE
#error "FIGURES_PACKAGE must name the package, for --version"
#endif
#ifndef FIGURES_VERSION
#error "FIGURES_VERSION must give the package's version, for --version"
#endif

namespace frame::detail {

namespace {

// The arguments, argv[1] on.
std::span<char* const> arguments_of(invocation const& given)
{
    // With argc at 0 the subtraction would give -1, a huge size once cast, so the guard must come
    // first.
    if (given.argc > 1 && given.argv != nullptr) {
        return {given.argv + 1, static_cast<std::size_t>(given.argc - 1)};
    }
    return {};
}

}  // namespace

// Returns the exit status for the run. Only output_error is turned into a message and status 1;
// another exception passes through to the caller.
int write_out(std::string const& text)
{
    try {
        platform::write_all(platform::standard_output, text.data(), text.size());
    } catch (output_error const& error) {
        complain(std::string("write error: ") + error.what());
        return 1;
    }
    return 0;
}

namespace {

// Two names are at work: the usage lines show the name the user started, while the summary and the
// manual page are looked up by own_name, which a renamed program keeps.
std::string help_text(kind k, std::string_view own_name)
{
    // The name it was started under, as in every message of the frame.
    std::string const name = shown_name();
    std::string text = "Usage: " + name + (k == kind::asks_rows ? " [ROWS]\n" : "\n");
    text += "  or:  " + name + " OPTION\n";
    if (k == kind::list) {
        text += "List the figure programs, one a line, each with what it draws.\n";
    } else if (std::string_view const summary = summary_of(own_name); !summary.empty()) {
        // The catalogue holds a bare phrase, so the verb and the full stop are added here. A name
        // with no row there has an empty summary, and the sentence is left out.
        text += "Draw ";
        text += summary;
        text += ".\n";
    }
    text += '\n';
    switch (k) {
    case kind::asks_rows:
        text +=
            "Without ROWS: clear the screen, ask for the number of rows n, read it from\n"
            "standard input, draw the figure, and wait for one key.\n"
            "With ROWS: draw the figure for ROWS rows and end; no clear, no prompt, no\n"
            "read, no key wait. ROWS is a whole number from -32768 to 32767, with an\n"
            "optional sign; 0 or less draws no rows.\n"
            "Through a file or a pipe nothing is cleared and the figure's character codes\n"
            "are written as raw bytes: the letter figures of many rows write control codes\n"
            "(0-31, 127, 128-159) among their letters.\n";
        break;
    case kind::fixed_figure:
        text +=
            "Clear the screen, draw the figure, and wait for one key. It takes no\n"
            "operand and reads no row count.\n"
            "Through a file or a pipe nothing is cleared and the figure is plain text.\n";
        break;
    case kind::list: text += "Run a program by its name to draw its figure.\n"; break;
    }
    text +=
        "\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "\n"
        "Exit status:\n";
    switch (k) {
    case kind::asks_rows:
        text +=
            " 0  the figure was drawn (for 0 or fewer rows too)\n"
            " 1  no row count was entered, or standard output could not be written\n";
        break;
    case kind::fixed_figure:
        text +=
            " 0  the figure was drawn\n"
            " 1  standard output could not be written\n";
        break;
    case kind::list:
        text +=
            " 0  the list was written\n"
            " 1  standard output could not be written\n";
        break;
    }
    text += " 2  the command line was wrong\n\nFull documentation: man ";
    text += own_name;
    return text + "\n";
}

std::string version_text(std::string_view own_name)
{
    std::string text(own_name);
    // The macros join the neighbouring literals while compiling, so both must be defined as string
    // literals.
    return text + " (" FIGURES_PACKAGE ") " FIGURES_VERSION "\n";
}

// At most the first two operands are kept: a program takes one at most.
struct operands {
    // Views into the argument text, not copies: they hold as long as argv does.
    std::string_view first;
    std::string_view second;
    int count = 0;

    void add(std::string_view operand)
    {
        if (count == 0) {
            first = operand;
        } else if (count == 1) {
            second = operand;
        }
        // Stops at 2, which therefore means "two or more": three operands count 1, 2, 2.
        count = std::min(count + 1, 2);
    }
};

// "-x" and "--" are options; "-", "-3" and an empty argument are operands. "-3x" is an operand
// too, and is refused later as a row count.
bool is_option(std::string_view argument)
{
    return argument.size() >= 2 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

// Goes through the options in order. --help and --version write their text
// and end the run, and so does the first option that is not one of them.
// Returns the exit status when the run ends here.
std::optional<int> read_options(invocation const& given, kind k, operands& found)
{
    bool options_ended = false;
    for (char const* const argument : arguments_of(given)) {
        std::string_view const arg(argument);
        // After "--" even "--help" is an operand.
        if (options_ended || !is_option(arg)) {
            found.add(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (!arg.starts_with("--")) {
            // The option character whole: one byte, or one UTF-8 character.
            std::string_view const letters = arg.substr(1);
            return usage_error("invalid option -- " +
                               quoted(letters.substr(0, first_character_size(letters))));
        }
        std::string_view name = arg.substr(2);
        std::size_t const equals = name.find('=');
        // Without "=", equals is npos and substr keeps the whole name.
        name = name.substr(0, equals);
        std::string_view option;
        for (std::string_view const known : {"help", "version"}) {
            // The typed name must be a prefix of the known one: "vers" finds version, "helpx"
            // finds nothing. An empty name, as in "--=x", would match both and is kept out. The
            // known names differ in their first letter; with two that shared one, the last match
            // would win silently.
            if (!name.empty() && known.starts_with(name)) {
                option = known;
            }
        }
        if (option.empty()) {
            return usage_error("unrecognized option " + quoted(arg));
        }
        // Tested after the lookup, so "--vers=1" is told about "--version", while "--foo=1" is
        // unrecognized.
        if (equals != std::string_view::npos) {
            return usage_error("option '--" + std::string(option) + "' doesn't allow an argument");
        }
        return write_out(option == "help" ? help_text(k, given.built_as)
                                          : version_text(given.built_as));
    }
    return std::nullopt;
}

// ROWS: an optional sign and decimal digits, from -32768 to 32767.
enum class rows_check { number, not_a_number, out_of_range };

// Sets rows only when it returns number; otherwise the caller's value stays as it was.
rows_check parse_rows(std::string_view text, int& rows)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Catches an empty argument and a sign with no digits after it.
    if (text.empty()) {
        return rows_check::not_a_number;
    }
    // Past 32768 the value is out of range whatever follows, so it stops
    // growing there; every character must still be a digit.
    int magnitude = 0;
    for (char const c : text) {
        if (c < '0' || c > '9') {
            return rows_check::not_a_number;
        }
        // The largest value reached is 32768 * 10 + 9 = 327689, so neither this step nor the
        // negation below can overflow an int.
        if (magnitude <= 32768) {
            magnitude = magnitude * 10 + (c - '0');
        }
    }
    int const value = negative ? -magnitude : magnitude;
    // The range is uneven, so it is checked with the sign applied: "-32768" passes, "32768" does
    // not.
    if (value < -32768 || value > 32767) {
        return rows_check::out_of_range;
    }
    rows = value;
    return rows_check::number;
}

request ended(int status) { return {request::action::end, 0, status}; }

}  // namespace

request read_command_line(invocation const& given, kind k)
{
    // The name has to be set before read_options, whose help text and error messages show it.
    platform::take_program_name(given.argc > 0 && given.argv != nullptr ? given.argv[0] : nullptr);
    name_program(given.built_as, platform::program_name());
    operands found;
    // Tests whether a status is present, not its value: the 0 of a successful --help ends the run
    // too.
    if (auto const status = read_options(given, k, found)) {
        return ended(*status);
    }
    // The default request is the interactive run.
    if (found.count == 0) {
        return {};
    }
    if (k != kind::asks_rows) {
        return ended(usage_error("extra operand " + quoted(found.first)));
    }
    // Comes before parsing, so "abc 5" is reported for the extra "5", not for "abc".
    if (found.count > 1) {
        return ended(usage_error("extra operand " + quoted(found.second)));
    }
    int rows = 0;
    switch (parse_rows(found.first, rows)) {
    case rows_check::number: return {request::action::draw, rows, 0};
    case rows_check::not_a_number:
        return ended(usage_error("invalid row count: " + quoted(found.first)));
    case rows_check::out_of_range:
        return ended(
            usage_error("row count out of range (-32768 to 32767): " + quoted(found.first)));
    }
    // Each case above returns; this covers the path after the switch with the usage error status.
    return ended(2);
}

}  // namespace frame::detail
