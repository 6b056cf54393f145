#include "frame/program/command_line.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "frame/platform/platform.hpp"
#include "frame/program/message.hpp"
#include "frame/text/text_buffer.hpp"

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
    if (given.argc > 1 && given.argv != nullptr) {
        return {given.argv + 1, static_cast<std::size_t>(given.argc - 1)};
    }
    return {};
}

}  // namespace

namespace {

text_buffer version_text(std::string_view own_name)
{
    return text_buffer(own_name) + " (" FIGURES_PACKAGE ") " FIGURES_VERSION "\n";
}

// At most the first two operands are kept: a program takes one at most.
struct operands {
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
        count = std::min(count + 1, 2);
    }
};

bool is_option(std::string_view argument)
{
    return argument.size() >= 2 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

// ROWS: an optional sign and decimal digits, from -32768 to 32767.
enum class rows_check { number, not_a_number, out_of_range };

rows_check parse_rows(std::string_view text, int& rows)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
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
        if (magnitude <= 32768) {
            magnitude = magnitude * 10 + (c - '0');
        }
    }
    int const value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) {
        return rows_check::out_of_range;
    }
    rows = value;
    return rows_check::number;
}

request ended(int status) { return {request::action::end, 0, status}; }

// ROWS given as `text`, as the operand or as --draw's argument: false after
// the usage error when it is not such a number.
bool take_rows(std::string_view text, int& rows)
{
    switch (parse_rows(text, rows)) {
    case rows_check::number: return true;
    case rows_check::not_a_number: usage_error("invalid row count: " + quoted(text)); break;
    case rows_check::out_of_range:
        usage_error("row count out of range (-32768 to 32767): " + quoted(text));
        break;
    }
    return false;
}

// Goes through the options in order. --help, --version and the first option
// that is not one of them end the reading: the request says what then
// happens. --draw=ROWS (the list's only) leaves its row count in
// `draw_rows`, the last one given counting.
std::optional<request> read_options(invocation const& given, kind k, operands& found,
                                    std::optional<int>& draw_rows)
{
    bool options_ended = false;
    std::span<char* const> const arguments = arguments_of(given);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view const arg(arguments[i]);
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
            std::string_view letters = arg;
            letters.remove_prefix(1);
            std::string_view const letter(letters.data(), first_character_size(letters));
            return ended(usage_error("invalid option -- " + quoted(letter)));
        }
        // The option's name, after "--" and up to an "=".
        std::string_view name = arg;
        name.remove_prefix(2);
        std::size_t const equals = name.find('=');
        if (equals != std::string_view::npos) {
            name.remove_suffix(name.size() - equals);
        }
        std::string_view option;
        for (std::string_view const known : {"help", "version", "draw"}) {
            if (!name.empty() && known.starts_with(name) && (known != "draw" || k == kind::list)) {
                option = known;
            }
        }
        if (option.empty()) {
            return ended(usage_error("unrecognized option " + quoted(arg)));
        }
        if (option == "draw") {
            // Its argument follows "=", or is the next argument, whatever it is.
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = arg;
                value.remove_prefix(2 + equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return ended(usage_error("option '--draw' requires an argument"));
            }
            int rows = 0;
            if (!take_rows(value, rows)) {
                return ended(2);
            }
            draw_rows = rows;
            continue;
        }
        if (equals != std::string_view::npos) {
            return ended(
                usage_error("option '--" + text_buffer(option) + "' doesn't allow an argument"));
        }
        if (option == "help") {
            return request{request::action::help, 0, 0};
        }
        return ended(write_out(version_text(given.built_as)));
    }
    return std::nullopt;
}

}  // namespace

request read_command_line(invocation const& started, kind k)
{
    invocation given = started;
    platform::take_arguments(given.argc, given.argv);
    name_program(given.built_as, given.argc > 0 && given.argv != nullptr && given.argv[0] != nullptr
                                     ? platform::program_name_in(given.argv[0])
                                     : std::string_view{});
    operands found;
    std::optional<int> draw_rows;
    if (auto const asked = read_options(given, k, found, draw_rows)) {
        return *asked;
    }
    if (found.count > 0 && k != kind::asks_rows) {
        return ended(usage_error("extra operand " + quoted(found.first)));
    }
    if (found.count > 1) {
        return ended(usage_error("extra operand " + quoted(found.second)));
    }
    if (draw_rows) {
        return {request::action::draw, *draw_rows, 0};
    }
    if (found.count == 0) {
        return {};
    }
    int rows = 0;
    if (!take_rows(found.first, rows)) {
        return ended(2);
    }
    return {request::action::draw, rows, 0};
}

}  // namespace frame::detail
