#include "frame/program/message.hpp"

#include <cstring>
#include <utility>

#include "frame/platform/platform.hpp"

namespace frame::detail {

namespace {

struct program_names {
    std::string_view built;
    std::string_view invoked;
};

program_names names;

// The size of the valid UTF-8 sequence that starts `text`, with its code in
// `code`; 0 when none starts there. The second byte's range excludes the
// overlong forms (after E0 and F0), the surrogates (after ED) and the codes
// past U+10FFFF (after F4).
std::size_t sequence_size(std::string_view text, char32_t& code)
{
    auto const byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char const lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t size = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        code = lead & 0x0FU;
        second_low = lead == 0xE0 ? 0xA0 : 0x80;
        second_high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        code = lead & 0x07U;
        second_low = lead == 0xF0 ? 0x90 : 0x80;
        second_high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < size) {
        return 0;
    }
    for (std::size_t i = 1; i < size; ++i) {
        unsigned char const next = byte(i);
        if (next < (i == 1 ? second_low : 0x80) || next > (i == 1 ? second_high : 0xBF)) {
            return 0;
        }
        code = (code << 6U) | (next & 0x3FU);
    }
    return size;
}

// The characters a message shows as escapes although they are not controls:
// the bidirectional embeddings, overrides and isolates, which reorder how
// the rest of the line reads, and the other invisible format characters
// (zero-width space and joiners, the direction marks, the word joiner and
// invisible operators, the byte order mark, the soft hyphen), which hide
// where one text ends and another begins.
bool is_invisible_format(char32_t code)
{
    return code == 0xAD || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

void append_octal(text_buffer& out, char c)
{
    auto const code = static_cast<unsigned char>(c);
    out += '\\';
    out += static_cast<char>('0' + (code >> 6U));
    out += static_cast<char>('0' + ((code >> 3U) & 7U));
    out += static_cast<char>('0' + (code & 7U));
}

// Appends `text` escaped as message.hpp says; `quote` is the quote it stands
// between, escaped too, or 0 for none.
void append_escaped(text_buffer& out, std::string_view text, char32_t quote)
{
    while (!text.empty()) {
        char32_t code = 0;
        std::size_t const size = sequence_size(text, code);
        if (size == 0) {
            append_octal(out, text.front());
            text.remove_prefix(1);
            continue;
        }
        std::string_view const character(text.data(), size);
        text.remove_prefix(size);
        if (code == '\n') {
            out += "\\n";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code < 0x20 || (code >= 0x7F && code < 0xA0) || is_invisible_format(code)) {
            for (char const c : character) {
                append_octal(out, c);
            }
        } else {
            if (code == '\\' || code == quote) {
                out += '\\';
            }
            out += character;
        }
    }
}

output_flush flush_before = nullptr;
void* flush_context = nullptr;

void write_to_standard_error(text_buffer const& text)
{
    // Standard output first. Cleared while it runs: a failed write there
    // stops the program with a message of its own.
    if (output_flush const flush = std::exchange(flush_before, nullptr)) {
        flush(flush_context);
        flush_before = flush;
    }
    // Nowhere left to tell a failure; the exit status still does.
    static_cast<void>(platform::write_all(platform::standard_error, text.data(), text.size()));
}

}  // namespace

void flush_output_before_messages(output_flush flush, void* context)
{
    flush_before = flush;
    flush_context = context;
}

void name_program(std::string_view built, std::string_view invoked) { names = {built, invoked}; }

text_buffer shown_name()
{
    text_buffer shown;
    append_escaped(shown, names.invoked.empty() ? names.built : names.invoked, 0);
    return shown;
}

text_buffer quoted(std::string_view text)
{
    text_buffer out("'");
    append_escaped(out, text, '\'');
    return out + "'";
}

std::size_t first_character_size(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    char32_t code = 0;
    std::size_t const size = sequence_size(text, code);
    return size == 0 ? 1 : size;
}

void complain(std::string_view message, std::string_view line_end, bool on_new_line)
{
    text_buffer line;
    if (on_new_line) {
        line += line_end;
    }
    line += shown_name();
    line += ": ";
    line += message;
    line += line_end;
    write_to_standard_error(line);
}

int usage_error(std::string_view what)
{
    text_buffer const name = shown_name();
    text_buffer text = name;
    text += ": ";
    text += what;
    text += "\nTry '";
    text += name;
    text += " --help' for more information.\n";
    write_to_standard_error(text);
    return 2;
}

text_buffer write_error_message(int error_number)
{
    return text_buffer("write error: ") + std::strerror(error_number);
}

int write_out(std::string_view text)
{
    if (int const error =
            platform::write_all(platform::standard_output, text.data(), text.size())) {
        complain(write_error_message(error));
        return 1;
    }
    return 0;
}

}  // namespace frame::detail
