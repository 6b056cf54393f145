#include "frame/consoles/stream_console.hpp"

#include <algorithm>
#include <cstring>

#include "frame/platform/platform.hpp"

namespace frame {

// The stream path's out-of-line parts.

void stream_state::flush()
{
    auto const size = static_cast<std::size_t>(pos - buffer);
    pos = buffer;
    if (int const error = platform::write_all(fd, buffer, size)) {
        write_failed(error);
    }
}

namespace detail {

char* spill(int fd, char* buffer, char const* pos)
{
    // Writes the first write_size bytes (whole blocks) and keeps the rest.
    if (int const error = platform::write_all(fd, buffer, stream_state::write_size)) {
        write_failed(error);
    }
    char* const mark = buffer + stream_state::write_size;
    auto const rest = static_cast<std::size_t>(pos - mark);
    std::memmove(buffer, mark, rest);
    return buffer + rest;
}

namespace {

// Stores `count` bytes in parts as large as the buffer takes, writing out
// whole blocks between them; `fill(to, part)` stores the next part.
template <class Fill>
char* put_in_parts(int fd, char* buffer, char* pos, std::int64_t count, Fill fill)
{
    char* const end = buffer + stream_state::buffer_size;
    while (count > 0) {
        if (pos >= buffer + stream_state::write_size) {
            pos = spill(fd, buffer, pos);
        }
        std::int64_t const part = std::min<std::int64_t>(count, end - pos);
        fill(pos, static_cast<std::size_t>(part));
        pos += part;
        count -= part;
    }
    return pos;
}

char* put_spaces(int fd, char* buffer, char* pos, std::int64_t count)
{
    return put_in_parts(fd, buffer, pos, count,
                        [](char* to, std::size_t part) { std::memset(to, ' ', part); });
}

}  // namespace

char* put_long_text(int fd, char* buffer, char* pos, std::string_view text)
{
    return put_in_parts(fd, buffer, pos, static_cast<std::int64_t>(text.size()),
                        [&text](char* to, std::size_t part) {
                            std::memcpy(to, text.data(), part);
                            text.remove_prefix(part);
                        });
}

char* put_long_indent(int fd, char* buffer, char* pos, int width, unsigned char item)
{
    // The item right-aligned in the field for a positive width, left-aligned
    // for a negative one.
    std::int64_t const pad = indent_columns(width) - 1;
    if (item == ' ') {
        return put_spaces(fd, buffer, pos, pad + 1);
    }
    if (width >= 0) {
        pos = put_spaces(fd, buffer, pos, pad);
    }
    if (pos >= buffer + stream_state::write_size) {
        pos = spill(fd, buffer, pos);
    }
    *pos++ = static_cast<char>(item);
    if (width < 0) {
        pos = put_spaces(fd, buffer, pos, pad);
    }
    return pos;
}

}  // namespace detail

}  // namespace frame
