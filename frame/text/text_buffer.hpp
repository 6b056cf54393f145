// A text put together piece by piece in memory: a message, the --help text,
// the list of the figures, a path.
//
// The frame's own, rather than std::string, whose memory and errors come
// from the compiled part of the C++ standard library (operator new,
// exceptions), which the programs do not carry (docs/packaging.md). It takes
// its memory from the C library; when there is none left, or a size is asked
// that no buffer can hold, the program aborts, as an uncaught std::bad_alloc
// (or std::length_error) would end it. A piece appended may come from the
// text itself (t += t), as with std::string. Its bytes are always followed
// by a null byte, for the system calls that take a C string.
#pragma once

#include <cstddef>
#include <string_view>

namespace frame::detail {

class text_buffer {
public:
    text_buffer() = default;
    explicit text_buffer(std::string_view piece) { append(piece); }
    text_buffer(text_buffer const& other) : text_buffer(other.view()) {}
    text_buffer(text_buffer&& other) noexcept;
    text_buffer& operator=(text_buffer other) noexcept;
    ~text_buffer();

    text_buffer& operator+=(std::string_view piece) { return append(piece); }
    text_buffer& operator+=(char c) { return append(std::string_view(&c, 1)); }
    text_buffer& append(std::string_view piece);
    // Appends `count` copies of c.
    text_buffer& append(std::size_t count, char c);
    // Makes the text `size` bytes long: cut, or lengthened with null bytes.
    void resize(std::size_t size);

    [[nodiscard]] char* data();
    [[nodiscard]] char const* data() const { return data_ != nullptr ? data_ : ""; }
    [[nodiscard]] char const* c_str() const { return data(); }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::string_view view() const { return {data(), size_}; }
    // Passed wherever a std::string_view is taken, as a std::string is.
    operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)

private:
    // Room for `more` bytes after the text, and its null byte.
    char* room(std::size_t more);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

text_buffer operator+(text_buffer left, std::string_view right);
text_buffer operator+(text_buffer left, text_buffer const& right);
text_buffer operator+(text_buffer left, char right);
text_buffer operator+(std::string_view left, text_buffer const& right);

// A whole number in decimal.
text_buffer decimal(int value);

}  // namespace frame::detail
