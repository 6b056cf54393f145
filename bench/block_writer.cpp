// block_writer BYTES: writes that many bytes to standard output from one
// prebuilt 64 KiB buffer, 64 KiB per write. The fastest a program can hand
// the same number of bytes to a pipe or a file; the figures are measured
// against it.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    long long remaining = std::atoll(argv[1]);
    static char buffer[1 << 16];
    std::memset(buffer, ' ', sizeof buffer);
    while (remaining > 0) {
        auto const part = static_cast<std::size_t>(
            remaining < static_cast<long long>(sizeof buffer) ? remaining : sizeof buffer);
        ssize_t const written = ::write(STDOUT_FILENO, buffer, part);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return 1;
        }
        remaining -= written;
    }
    return 0;
}
