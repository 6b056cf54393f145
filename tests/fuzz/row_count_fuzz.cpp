// The row-count read under arbitrary input: the bytes become a file, the
// reader reads one number from it, and the value, where the file stands
// afterwards (what is left for the key wait) and whether the last chunk cut a
// line must all be what the model of the read says.
//
// Built with libFuzzer by run.sh; replay.cpp runs the same check over the
// corpus in the ordinary test build.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "frame/input/input.hpp"
#include "fuzz/row_count_model.hpp"
#include "support/system.hpp"

namespace {

int input_file()
{
    static int const fd = testing_support::memory_file_descriptor();
    if (fd < 0) {
        std::perror("memory file");
        std::abort();
    }
    return fd;
}

void fill(int fd, std::string_view bytes)
{
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        std::perror("memory file");
        std::abort();
    }
    while (!bytes.empty()) {
        ssize_t const written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            std::perror("memory file write");
            std::abort();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    ::lseek(fd, 0, SEEK_SET);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    int const fd = input_file();
    fill(fd, bytes);

    frame::row_reader reader(fd);
    reliability::read_outcome got;
    got.value = reader.read_number();
    got.offset = static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR));
    got.line_continues = reader.line_continues();

    reliability::read_outcome const expected = reliability::model_read(bytes);
    if (got != expected) {
        std::fprintf(stderr, "row count read of %zu bytes: got %s, the model says %s\n", size,
                     reliability::describe(got).c_str(), reliability::describe(expected).c_str());
        std::abort();
    }
    return 0;
}
