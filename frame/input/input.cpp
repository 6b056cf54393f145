/*
 * Turns input bytes into a signed 16-bit row count, taking them in chunks from the descriptor or a
 * substituted source. read_number looks at a byte with peek before consuming it, and peek calls
 * fill only once the buffer is used up. fill also records what the chunk's echo did to the cursor.
 */
#include "frame/input/input.hpp"

#include "frame/platform/platform.hpp"

namespace frame {

namespace {

bool is_space(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

bool row_reader::fill()
{
    // The end is remembered, so a terminal is not asked for more input after Ctrl-D.
    if (ended_) {
        return false;
    }
    long const got = source_ != nullptr ? source_(source_context_, buffer_, buffer_size)
                                        : platform::read_some(fd_, buffer_, buffer_size);
    if (got <= 0) {
        // End of input; an input that cannot be read (closed, a directory)
        // ends the same way.
        ended_ = true;
        line_continues_ = false;
        return false;
    }
    pos_ = 0;
    length_ = static_cast<std::size_t>(got);
    line_continues_ = length_ == buffer_size && buffer_[length_ - 1] != '\n';
    for (std::size_t i = 0; i < length_; ++i) {
        if (buffer_[i] == '\n') {
            read_line_end_ = true;
            characters_ = 0;
        } else if ((buffer_[i] & 0xC0) != 0x80) {
            ++characters_;  // a UTF-8 continuation byte adds no character
        }
    }
    return true;
}

int row_reader::peek()
{
    if (pos_ == length_ && !fill()) {
        // -1 is neither white space nor a digit, so the loops in read_number stop on it.
        return -1;
    }
    return buffer_[pos_];
}

std::optional<std::int16_t> row_reader::read_number()
{
    int ch = peek();
    while (is_space(ch)) {
        take();
        ch = peek();
    }
    bool negative = false;
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        take();
        ch = peek();
    }
    if (!is_digit(ch)) {
        return std::nullopt;
    }
    constexpr std::uint64_t largest = 0xFFFF'FFFFU;
    std::uint64_t value = 0;
    bool saturated = false;
    while (is_digit(ch)) {
        take();
        // Cannot overflow: value is at most 4294967295 before this step, and ten times that fits
        // in 64 bits.
        value = value * 10 + static_cast<unsigned>(ch - '0');
        if (value > largest) {
            saturated = true;
            break;
        }
        ch = peek();
    }
    std::uint32_t result = 0;
    if (saturated) {
        // Cut to 16 bits below, these give 0 after a minus and -1 otherwise.
        result = negative ? 0x8000'0000U : 0x7FFF'FFFFU;
    } else {
        result = static_cast<std::uint32_t>(value);
        if (negative) {
            result = 0U - result;
        }
    }
    // 40000 is 0x9C40 and comes out as -25536; 65537 comes out as 1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(result & 0xFFFFU));
}

}  // namespace frame
