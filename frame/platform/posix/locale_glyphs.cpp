// The locale's glyphs: the character set's own, converted by iconv.
#include <iconv.h>
#include <langinfo.h>
#include <clocale>
#include <cwchar>
#include <string_view>

#include "frame/platform/platform.hpp"

namespace frame::platform {

namespace {

// What iconv_open returns when it cannot convert to the set.
iconv_t const no_conversion = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)

// The set's name as the C libraries give it (glibc, musl, macOS and the
// BSDs say "UTF-8" for every spelling of the locale's name). Not
// strcasecmp(3): one more function taken from the C library costs every
// program a page of its file here.
bool is_utf8(char const* codeset)
{
    std::string_view const name(codeset);
    return name == "UTF-8" || name == "UTF8";
}

// A byte that a terminal may take as a control: C0, DEL, and C1 (which a
// terminal in 8-bit mode obeys; 0x9B starts a control sequence there).
bool control_byte(unsigned char byte) { return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F); }

// Converts the bytes back through `back` (to wchar_t): they are the set's
// character for cp itself, not one the conversion put in its place. Some
// iconv put a character of their own where the set has none and say
// nothing (musl's puts "*").
bool converts_back(iconv_t back, char* bytes, std::size_t size, char32_t cp)
{
    ::iconv(back, nullptr, nullptr, nullptr, nullptr);
    wchar_t wide[2] = {};
    char* in = bytes;
    std::size_t in_left = size;
    char* to = reinterpret_cast<char*>(wide);
    std::size_t out_left = sizeof wide;
    constexpr auto failed = static_cast<std::size_t>(-1);
    return ::iconv(back, &in, &in_left, &to, &out_left) != failed && in_left == 0 &&
           out_left == sizeof wide - sizeof wide[0] && wide[0] == static_cast<wchar_t>(cp);
}

// The glyph in the locale's character set through `convert` (from wchar_t)
// and `back` (to it): the set's character when it has one for cp that takes
// one column and has no control byte in it, "?" otherwise.
encoded_glyph in_locale(iconv_t convert, iconv_t back, char32_t cp)
{
    if (cp < 0x80) {
        return in_utf8(cp);  // printable ASCII: the same byte in every set
    }
    if (convert == no_conversion || back == no_conversion ||
        ::wcwidth(static_cast<wchar_t>(cp)) != 1) {
        return unknown_glyph;
    }
    ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
    auto wide = static_cast<wchar_t>(cp);
    char* in = reinterpret_cast<char*>(&wide);
    std::size_t in_left = sizeof wide;
    char out[16];
    char* to = out;
    std::size_t out_left = sizeof out;
    constexpr auto failed = static_cast<std::size_t>(-1);
    // The second call ends a stateful encoding's shift, whose bytes count too.
    if (::iconv(convert, &in, &in_left, &to, &out_left) == failed || in_left != 0 ||
        ::iconv(convert, nullptr, nullptr, &to, &out_left) == failed) {
        return unknown_glyph;
    }
    auto const size = static_cast<std::size_t>(to - out);
    encoded_glyph glyph{};
    if (size == 0 || size > glyph.bytes.size() || !converts_back(back, out, size, cp)) {
        return unknown_glyph;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (control_byte(static_cast<unsigned char>(out[i]))) {
            return unknown_glyph;
        }
        glyph.bytes[i] = out[i];
    }
    glyph.size = static_cast<unsigned char>(size);
    return glyph;
}

// LC_CTYPE only: numbers, messages and everything else keep the C locale.
char const* locale_codeset()
{
    std::setlocale(LC_CTYPE, "");
    return ::nl_langinfo(CODESET);
}

}  // namespace

// Cold: asked once, at the start.
[[gnu::cold]] bool utf8_locale() { return is_utf8(locale_codeset()); }

glyph_table locale_glyphs()
{
    char const* const codeset = locale_codeset();
    if (is_utf8(codeset)) {
        return utf8_glyphs();
    }
    iconv_t const convert = ::iconv_open(codeset, "WCHAR_T");
    iconv_t const back = ::iconv_open("WCHAR_T", codeset);
    glyph_table table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] = in_locale(convert, back, glyph_of(static_cast<unsigned char>(code)));
    }
    for (iconv_t const opened : {convert, back}) {
        if (opened != no_conversion) {
            ::iconv_close(opened);
        }
    }
    return table;
}

}  // namespace frame::platform
