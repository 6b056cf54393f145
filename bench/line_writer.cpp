// line_writer FILE: writes the file to standard output one line per write,
// each write ending just after a "\n" (the last one where the file ends).
// Given the bytes a figure sends to a terminal, it makes the same writes as
// the terminal console, which hands over its text at every line end, with
// none of the drawing: the time the one-write-per-line rule itself costs on
// a terminal, next to `cat` of the same bytes.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    int const fd = ::open(argv[1], O_RDONLY);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return 1;
    }
    auto const size = static_cast<std::size_t>(status.st_size);
    if (size == 0) {
        return 0;
    }
    void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) {
        return 1;
    }
    char const* at = static_cast<char const*>(mapped);
    char const* const end = at + size;
    while (at < end) {
        auto const* newline =
            static_cast<char const*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        char const* const line_end = newline != nullptr ? newline + 1 : end;
        while (at < line_end) {
            ssize_t const written =
                ::write(STDOUT_FILENO, at, static_cast<std::size_t>(line_end - at));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return 1;
            }
            at += written;
        }
    }
    return 0;
}
