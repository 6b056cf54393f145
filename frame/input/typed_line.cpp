#include "frame/input/typed_line.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace frame {

namespace {

constexpr int tab_stop = 8;

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The C1 control (0x80 to 0x9F) a character is: U+0080 to U+009F in UTF-8,
// or one byte from 0x80 to 0x9F, a C1 control in the other character sets
// and no character in UTF-8; 0 for any other character.
unsigned c1_control(std::string_view character)
{
    auto const last = static_cast<unsigned char>(character.back());
    bool const one_byte = character.size() == 1;
    bool const two_bytes = character.size() == 2 && character.front() == '\xC2';
    return (one_byte || two_bytes) && last >= 0x80 && last <= 0x9F ? last : 0;
}

// How many continuation bytes follow a UTF-8 lead byte (0 for any other).
int continuation_bytes(unsigned char byte)
{
    if (byte >= 0xC0 && byte <= 0xDF) {
        return 1;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 2;
    }
    if (byte >= 0xF0 && byte <= 0xF7) {
        return 3;
    }
    return 0;
}

}  // namespace

typed_line::typed_line(int fd, terminal_console& shown_on, format<> prompt, bool utf8)
    : fd_(fd), echo_(shown_on), prompt_(prompt), keys_(platform::typed_line_keys()), utf8_(utf8)
{
}

long typed_line::read(unsigned char* into, std::size_t size)
{
    if (served_ == size_ && !edit()) {
        return 0;
    }
    std::size_t const part = std::min(size, size_ - served_);
    std::memcpy(into, bytes_ + served_, part);
    served_ += part;
    return static_cast<long>(part);
}

bool typed_line::edit()
{
    size_ = 0;
    served_ = 0;
    count_ = 0;
    shown_ = 0;
    continuation_left_ = 0;
    for (;;) {
        int const byte = platform::read_typed_byte(fd_);
        if (byte == platform::typed_continued) {
            show_again();
        } else if (byte < 0 || byte == '\n' || (keys_.end != 0 && byte == keys_.end)) {
            // A character cut short by the line's end shows as it came.
            if (shown_ < count_) {
                show(shown_++);
            }
            if (byte == '\n') {
                bytes_[size_++] = '\n';
                echo_.line_end();
            }
            echo_.screen().flush();
            // The end key, or the end of the terminal's input: what was
            // typed is the line; nothing typed, the input has ended.
            return size_ > 0;
        } else if ((keys_.erase != 0 && byte == keys_.erase) || byte == '\b') {
            erase_last();
        } else if (keys_.kill != 0 && byte == keys_.kill) {
            while (count_ > 0) {
                erase_last();
            }
        } else if (keys_.word_erase != 0 && byte == keys_.word_erase) {
            while (count_ > 0 && last_is_blank()) {
                erase_last();
            }
            while (count_ > 0 && !last_is_blank()) {
                erase_last();
            }
        } else if (size_ < longest) {
            add(static_cast<unsigned char>(byte));
        }
        echo_.screen().flush();
    }
}

void typed_line::add(unsigned char byte)
{
    bool const continues = continuation_left_ > 0 && (byte & 0xC0U) == 0x80;
    if (!continues) {
        // A character cut short by the next one shows as it came.
        if (shown_ < count_) {
            show(shown_++);
        }
        starts_[count_++] = static_cast<std::uint16_t>(size_);
        // Outside UTF-8 a lead byte's "continuation" may be a C1 control
        // (0x9B, CSI): every byte is a character of its own.
        continuation_left_ = utf8_ ? continuation_bytes(byte) : 0;
    } else {
        --continuation_left_;
    }
    bytes_[size_++] = static_cast<char>(byte);
    if (continuation_left_ == 0) {
        show(shown_++);
    }
}

void typed_line::show(std::size_t i)
{
    std::size_t const end = i + 1 < count_ ? starts_[i + 1] : size_;
    std::string_view const character(bytes_ + starts_[i], end - starts_[i]);
    auto const first = static_cast<unsigned char>(character.front());
    if (first == '\t') {
        int const columns = tab_stop - echo_.column() % tab_stop;
        for (int column = 0; column < columns; ++column) {
            echo_.typed(" ", 1);
        }
        columns_[i] = static_cast<std::uint8_t>(columns);
    } else if (unsigned const c1 = c1_control(character); is_control(first) || c1 != 0) {
        // A C1 control shows as its 7-bit form, Esc and a letter.
        char const letter = static_cast<char>(c1 != 0 ? c1 - 0x40 : first ^ 0x40U);
        echo_.typed("^", 1);
        if (c1 != 0) {
            echo_.typed("[", 1);
        }
        echo_.typed(std::string_view(&letter, 1), 1);
        columns_[i] = c1 != 0 ? 3 : 2;
    } else {
        echo_.typed(character, 1);
        columns_[i] = 1;
    }
}

void typed_line::erase_last()
{
    if (count_ == 0) {
        return;
    }
    --count_;
    if (shown_ > count_) {
        shown_ = count_;
        echo_.erase(columns_[count_]);
    }
    size_ = starts_[count_];
    continuation_left_ = 0;
}

bool typed_line::last_is_blank() const
{
    char const last = bytes_[starts_[count_ - 1]];
    return last == ' ' || last == '\t';
}

void typed_line::show_again()
{
    keys_ = platform::typed_line_keys();  // the user may have set others meanwhile
    echo_.restart_line();
    echo_.screen().printf(prompt_);
    for (std::size_t i = 0; i < shown_; ++i) {
        show(i);
    }
    echo_.screen().flush();
}

}  // namespace frame
