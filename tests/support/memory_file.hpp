// An in-memory file for the tests to hand a console as its output; what was
// written to it is read back after.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "support/system.hpp"

namespace testing_support {

class memory_file {
public:
    memory_file() : fd_(memory_file_descriptor()) {}
    memory_file(memory_file const&) = delete;
    memory_file& operator=(memory_file const&) = delete;
    ~memory_file() { ::close(fd_); }
    [[nodiscard]] int fd() const { return fd_; }
    // Everything written so far.
    [[nodiscard]] std::string text() const
    {
        std::string all;
        char chunk[65536];
        for (off_t offset = 0;;) {
            ssize_t const got = ::pread(fd_, chunk, sizeof chunk, offset);
            if (got <= 0) {
                return all;
            }
            all.append(chunk, static_cast<std::size_t>(got));
            offset += got;
        }
    }
    [[nodiscard]] std::size_t size() const
    {
        struct stat info {};
        ::fstat(fd_, &info);
        return static_cast<std::size_t>(info.st_size);
    }

private:
    int fd_;
};

}  // namespace testing_support
