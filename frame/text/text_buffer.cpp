/*
 * Keeps a growing, null-terminated text in one block from the C library's heap. Everything that
 * lengthens the text asks room() for space first, writes there, then advances the size and puts
 * the null byte back. A buffer that was never written to owns no block, and the joining operators
 * build on append.
 */
#include "frame/text/text_buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "frame/text/decimal.hpp"

namespace frame::detail {

text_buffer::text_buffer(text_buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

// The parameter is already a copy or a moved-from source, so swapping suffices, self-assignment
// included; the old block is freed when the parameter goes away.
text_buffer& text_buffer::operator=(text_buffer other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
}

text_buffer::~text_buffer() { std::free(data_); }

namespace {

// A size no buffer can hold: the same end as running out of memory.
[[noreturn]] void too_large() { std::abort(); }

}  // namespace

// Returns where the next byte goes, without changing the size. Growth may move the block, so
// pointers taken earlier no longer hold.
char* text_buffer::room(std::size_t more)
{
    // The null byte after the text needs one more.
    if (more >= SIZE_MAX - size_) {
        too_large();
    }
    if (data_ == nullptr || capacity_ - size_ < more + 1) {
        std::size_t capacity = capacity_ < 64 ? 64 : capacity_;
        while (capacity - size_ < more + 1) {
            // Doubling stops at SIZE_MAX rather than wrapping to zero, which would keep the loop
            // from ending. With 60 bytes held and 10 more asked, 71 are needed and 64 becomes 128.
            capacity = capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2;
        }
        void* const grown = std::realloc(data_, capacity);
        if (grown == nullptr) {
            too_large();
        }
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        data_[size_] = '\0';
    }
    return data_ + size_;
}

// Gives even an empty text a block of its own, so that the caller gets writable memory and not the
// shared literal the const overload returns.
char* text_buffer::data()
{
    room(0);
    return data_;
}

text_buffer& text_buffer::append(std::string_view piece)
{
    if (piece.empty()) {
        return *this;
    }
    // A piece of this very text (t += t, or a part of t.view()) would be
    // freed by the growth: it is found again at the same place afterwards.
    char const* const old = data_;
    // std::less orders pointers into unrelated blocks too, which the plain operators do not
    // promise. For "abc" with its own "bc" appended, the offset is 1.
    bool const own = old != nullptr && std::less_equal<>{}(old, piece.data()) &&
                     std::less<>{}(piece.data(), old + size_);
    std::size_t const offset = own ? static_cast<std::size_t>(piece.data() - old) : 0;
    char* const at = room(piece.size());
    char const* const from = own ? data_ + offset : piece.data();
    std::memmove(at, from, piece.size());
    size_ += piece.size();
    data_[size_] = '\0';
    return *this;
}

text_buffer& text_buffer::append(std::size_t count, char c)
{
    if (count > 0) {
        std::memset(room(count), c, count);
        size_ += count;
        data_[size_] = '\0';
    }
    return *this;
}

void text_buffer::resize(std::size_t size)
{
    // Cutting keeps the capacity. Without a block the size is already 0, so there is nothing to
    // cut.
    if (size > size_) {
        append(size - size_, '\0');
    } else if (data_ != nullptr) {
        size_ = size;
        data_[size_] = '\0';
    }
}

// Taking the left side by value lets a chain of + hand one block along instead of copying the text
// at each step.
text_buffer operator+(text_buffer left, std::string_view right)
{
    left.append(right);
    return left;
}

text_buffer operator+(text_buffer left, text_buffer const& right)
{
    left.append(right.view());
    return left;
}

text_buffer operator+(text_buffer left, char right)
{
    left += right;
    return left;
}

text_buffer operator+(std::string_view left, text_buffer const& right)
{
    text_buffer joined(left);
    joined.append(right.view());
    return joined;
}

text_buffer decimal(int value)
{
    char digits[12];
    char* const end = digits + sizeof digits;
    return text_buffer(std::string_view(to_decimal(value, end), end));
}

}  // namespace frame::detail
