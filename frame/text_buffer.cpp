/*
 * Holds a text in a single realloc'd block that is created at the first write and doubled as
 * needed. Appending and lengthening go through room(), which may move the block, and each change
 * of size is followed by a new null byte at the end. The operators and decimal() are built from
 * these steps.
 */
#include "frame/text_buffer.hpp"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "frame/decimal.hpp"

namespace frame::detail {

// The source is left with no block and zero sizes, so its destructor frees nothing and it can be
// filled again.
text_buffer::text_buffer(text_buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

text_buffer& text_buffer::operator=(text_buffer other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
}

text_buffer::~text_buffer() { std::free(data_); }

char* text_buffer::room(std::size_t more)
{
    // The null byte after the text needs one more.
    if (data_ == nullptr || capacity_ - size_ < more + 1) {
        // Starts at 64 bytes and doubles, so that many short appends cost few reallocations: 100
        // bytes plus the null byte lead to 128.
        std::size_t capacity = capacity_ < 64 ? 64 : capacity_;
        while (capacity - size_ < more + 1) {
            capacity *= 2;
        }
        void* const grown = std::realloc(data_, capacity);
        if (grown == nullptr) {
            std::abort();
        }
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        // A first block comes uninitialised, so the terminator is written here even when nothing
        // is appended afterwards, as in data().
        data_[size_] = '\0';
    }
    return data_ + size_;
}

char* text_buffer::data()
{
    room(0);
    return data_;
}

text_buffer& text_buffer::append(std::string_view piece)
{
    // An empty piece may have a null pointer, which must not reach memcpy; skipping it also avoids
    // allocating.
    if (!piece.empty()) {
        std::memcpy(room(piece.size()), piece.data(), piece.size());
        size_ += piece.size();
        data_[size_] = '\0';
    }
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
    if (size > size_) {
        // The added bytes are nulls that count as text, with the terminator after them.
        append(size - size_, '\0');
    } else if (data_ != nullptr) {
        size_ = size;
        data_[size_] = '\0';
    }
}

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
    // The longest value, -2147483648, takes 11 characters; the text is built at the array's end
    // and copied out before the array goes away.
    char digits[12];
    char* const end = digits + sizeof digits;
    return text_buffer(std::string_view(to_decimal(value, end), end));
}

}  // namespace frame::detail
