// Compile-time checked output formats.
//
// The figures write through a small, closed set of printf formats. A format
// string is checked while the program is compiled: a format outside the set,
// or arguments whose number or types do not fit it, make the call fail to
// compile. What survives to run time is the format's row of the table (what
// it writes, and in which field), so nothing is parsed while the program runs.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace frame {

// What a format writes, as the consoles need it: every format of the table
// comes down to one of four items.
enum class item {
    text,    // literal text, no argument; "\n" ends the line
    number,  // an integer in decimal, right-aligned in a field, maybe a space after
    code,    // the character of the argument's low 8 bits, after some blanks
    indent,  // width, then one character: max(1, |w|) columns
};

struct format_description {
    item what = item::text;
    std::size_t arguments = 0;
    int width = 0;               // number: the field (0: as long as the text)
    bool space_after = false;    // number: one space follows it
    int blanks_before = 0;       // code: blanks written ahead of the character
    bool text_argument = false;  // indent: the character comes as a string
};

// The closed table of formats with arguments; any other format must be
// literal text. A new format is one row here.
struct format_row {
    std::string_view text;
    format_description description;
};

inline constexpr format_row format_table[] = {
    {"%d", {.what = item::number, .arguments = 1}},
    {"%2d", {.what = item::number, .arguments = 1, .width = 2}},
    {"%3d", {.what = item::number, .arguments = 1, .width = 3}},
    {"%5d", {.what = item::number, .arguments = 1, .width = 5}},
    {"%d ", {.what = item::number, .arguments = 1, .space_after = true}},
    {"%c", {.what = item::code, .arguments = 1}},
    {"%3c", {.what = item::code, .arguments = 1, .blanks_before = 2}},
    {"%*s", {.what = item::indent, .arguments = 2, .text_argument = true}},
    {"%*c", {.what = item::indent, .arguments = 2}},
};

// The widest number field and the most blanks before a code, which the
// consoles' fixed-size stores rely on.
inline constexpr int widest_number_field = [] {
    int widest = 0;
    for (format_row const& row : format_table) {
        widest = row.description.width > widest ? row.description.width : widest;
    }
    return widest;
}();
inline constexpr int most_blanks_before_code = [] {
    int most = 0;
    for (format_row const& row : format_table) {
        most = row.description.blanks_before > most ? row.description.blanks_before : most;
    }
    return most;
}();

namespace detail {

// Called only when a check fails. It is not constexpr, so reaching it while
// a format is checked stops the compilation with this function's name in the
// diagnostic.
void format_error_not_in_the_table_or_arguments_do_not_fit();

template <class T>
concept integer_argument =
    std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> && sizeof(T) <= sizeof(int);

// The text of "%*s" is a one-character string literal (" " in every figure).
template <class T>
concept one_character_text = (std::same_as<std::remove_cv_t<T>, char[2]>);

constexpr bool printable_text(std::string_view s)
{
    for (char ch : s) {
        bool const printable = ch >= ' ' && ch <= '~' && ch != '%';
        if (!printable && ch != '\n') {
            return false;
        }
    }
    return true;
}

// Whether the arguments' types fit a row of the table: integers, and for an
// indent a width followed by the character as a string or as a code.
template <class... Args>
constexpr bool arguments_fit(format_description const& description)
{
    if (description.arguments != sizeof...(Args)) {
        return false;
    }
    if constexpr (sizeof...(Args) == 1) {
        return (integer_argument<Args> && ...);
    } else if constexpr (sizeof...(Args) == 2) {
        using width = std::tuple_element_t<0, std::tuple<Args...>>;
        using character = std::tuple_element_t<1, std::tuple<Args...>>;
        return integer_argument<width> && (description.text_argument ? one_character_text<character>
                                                                     : integer_argument<character>);
    } else {
        return false;
    }
}

template <class... Args>
constexpr format_description classify(std::string_view s)
{
    if constexpr (sizeof...(Args) == 0) {
        if (!printable_text(s)) {
            format_error_not_in_the_table_or_arguments_do_not_fit();
        }
        return format_description{};
    } else {
        for (format_row const& row : format_table) {
            if (row.text == s && arguments_fit<Args...>(row.description)) {
                return row.description;
            }
        }
        format_error_not_in_the_table_or_arguments_do_not_fit();
        return format_description{};
    }
}

}  // namespace detail

// A format string checked against the types of the arguments that follow it.
template <class... Args>
class basic_format {
public:
    template <std::size_t N>
    consteval basic_format(char const (&s)[N])  // NOLINT(google-explicit-constructor)
        : text_(s, N - 1), description_(detail::classify<Args...>(text_))
    {
    }

    [[nodiscard]] constexpr format_description const& description() const { return description_; }
    [[nodiscard]] constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
    format_description description_;
};

// The arguments are deduced from the call, not from the format string.
template <class... Args>
using format = basic_format<std::type_identity_t<Args>...>;

namespace detail {

// The columns an indent of width w takes: max(1, |w|), where a negative width
// left-aligns the item and a positive one right-aligns it.
[[gnu::always_inline]] inline std::int64_t indent_columns(int width)
{
    std::int64_t const magnitude = width < 0 ? -static_cast<std::int64_t>(width) : width;
    return magnitude > 1 ? magnitude : 1;
}

// Every format of the table comes down to one of four items, which each
// console writes its own way: put_text(text), put_int(value, width,
// space_after), put_code(code, spaces_before) and put_indent(width, item).
struct items {
    template <class Console, class... Args>
    [[gnu::always_inline]] static void write(Console& out, format<Args...> fmt, Args const&... args)
    {
        if constexpr (sizeof...(Args) == 0) {
            out.put_text(fmt.text());
        } else if constexpr (sizeof...(Args) == 1) {
            // A signed byte (the arch's letter) counts by its signed value.
            int const value = (static_cast<int>(args), ...);  // NOLINT(bugprone-signed-char-misuse)
            format_description const& written = fmt.description();
            if (written.what == item::number) {
                out.put_int(value, written.width, written.space_after);
            } else {
                out.put_code(static_cast<unsigned char>(value), written.blanks_before);
            }
        } else {
            auto const& [width, character] = std::tie(args...);
            if constexpr (one_character_text<std::remove_cvref_t<decltype(character)>>) {
                out.put_indent(static_cast<int>(width), static_cast<unsigned char>(character[0]));
            } else {
                out.put_indent(static_cast<int>(width), static_cast<unsigned char>(character));
            }
        }
    }
};

}  // namespace detail

}  // namespace frame
