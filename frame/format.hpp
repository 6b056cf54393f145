// Compile-time checked output formats.
//
// The figures write through a small, closed set of printf formats. A format
// string is checked while the program is compiled: a format outside the set,
// or arguments whose number or types do not fit it, make the call fail to
// compile. What survives to run time is a tag saying which format it was, so
// nothing is parsed while the program runs.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace frame {

// The formats the console understands.
enum class format_kind {
    text,      // literal text, no argument; "\n" ends the line
    d,         // "%d"   an integer in decimal
    d2,        // "%2d"  right-aligned in 2 columns, widened when longer
    d3,        // "%3d"  right-aligned in 3 columns, widened when longer
    d5,        // "%5d"  right-aligned in 5 columns, widened when longer
    d_space,   // "%d "  an integer, then one space
    c,         // "%c"   the character of the argument's low 8 bits
    c3,        // "%3c"  two spaces, then that character
    indent_s,  // "%*s"  width, then a one-character text: max(1, |w|) columns
    indent_c,  // "%*c"  width, then a character code: max(1, |w|) columns
};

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

template <class... Args>
constexpr format_kind classify(std::string_view s)
{
    constexpr std::size_t count = sizeof...(Args);
    if constexpr (count == 0) {
        if (!printable_text(s)) {
            format_error_not_in_the_table_or_arguments_do_not_fit();
        }
        return format_kind::text;
    } else if constexpr (count == 1) {
        if constexpr (!(integer_argument<Args> && ...)) {
            format_error_not_in_the_table_or_arguments_do_not_fit();
        }
        if (s == "%d") return format_kind::d;
        if (s == "%2d") return format_kind::d2;
        if (s == "%3d") return format_kind::d3;
        if (s == "%5d") return format_kind::d5;
        if (s == "%d ") return format_kind::d_space;
        if (s == "%c") return format_kind::c;
        if (s == "%3c") return format_kind::c3;
        format_error_not_in_the_table_or_arguments_do_not_fit();
    } else if constexpr (count == 2) {
        using width = std::tuple_element_t<0, std::tuple<Args...>>;
        using item = std::tuple_element_t<1, std::tuple<Args...>>;
        if constexpr (!integer_argument<width>) {
            format_error_not_in_the_table_or_arguments_do_not_fit();
        }
        if (s == "%*s" && one_character_text<item>) return format_kind::indent_s;
        if (s == "%*c" && integer_argument<item>) return format_kind::indent_c;
        format_error_not_in_the_table_or_arguments_do_not_fit();
    } else {
        format_error_not_in_the_table_or_arguments_do_not_fit();
    }
    return format_kind::text;
}

}  // namespace detail

// A format string checked against the types of the arguments that follow it.
template <class... Args>
class basic_format {
public:
    template <std::size_t N>
    consteval basic_format(char const (&s)[N])  // NOLINT(google-explicit-constructor)
        : text_(s, N - 1), kind_(detail::classify<Args...>(text_))
    {
    }

    [[nodiscard]] constexpr format_kind kind() const { return kind_; }
    [[nodiscard]] constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
    format_kind kind_;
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
            auto const code = static_cast<unsigned char>(value);
            switch (fmt.kind()) {
            case format_kind::d: out.put_int(value, 0, false); break;
            case format_kind::d2: out.put_int(value, 2, false); break;
            case format_kind::d3: out.put_int(value, 3, false); break;
            case format_kind::d5: out.put_int(value, 5, false); break;
            case format_kind::d_space: out.put_int(value, 0, true); break;
            case format_kind::c: out.put_code(code, 0); break;
            case format_kind::c3: out.put_code(code, 2); break;
            default: break;
            }
        } else {
            auto const& [width, item] = std::tie(args...);
            if constexpr (one_character_text<std::remove_cvref_t<decltype(item)>>) {
                out.put_indent(static_cast<int>(width), static_cast<unsigned char>(item[0]));
            } else {
                out.put_indent(static_cast<int>(width), static_cast<unsigned char>(item));
            }
        }
    }
};

}  // namespace detail

}  // namespace frame
