// A descriptor for the tests to hand a console as its output that keeps
// each write apart: one end of a socket pair of sequenced packets (one
// packet per write call), read by a thread of its own so that no write
// waits for room. What was written is read back after, write by write.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class write_log {
public:
    write_log()
    {
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
            throw std::runtime_error("socketpair failed");
        }
        fd_ = ends[0];
        reader_end_ = ends[1];
        reader_ = std::thread([this] {
            std::vector<char> packet(1 << 20);
            for (;;) {
                ssize_t const got = ::recv(reader_end_, packet.data(), packet.size(), 0);
                if (got <= 0) {
                    return;  // the writing end is closed
                }
                writes_.emplace_back(packet.data(), static_cast<std::size_t>(got));
            }
        });
    }
    write_log(write_log const&) = delete;
    write_log& operator=(write_log const&) = delete;
    ~write_log()
    {
        close();
        ::close(reader_end_);
    }
    // The end to write to; valid until close().
    [[nodiscard]] int fd() const { return fd_; }
    // Closes the writing end and returns each write's bytes, in order.
    std::vector<std::string> const& close()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
            reader_.join();
        }
        return writes_;
    }

private:
    int fd_ = -1;
    int reader_end_ = -1;
    std::thread reader_;
    std::vector<std::string> writes_;
};

}  // namespace testing_support
