// The key wait's decoder on plain bytes: what one key is, and that a key's
// whole sequence, and nothing after it, is consumed. Through a pipe, whose
// writer stays open while the key is read, so that every wait for more
// bytes runs to its time limit as it would on a terminal.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>
#include <string>

#include "frame/platform/shared/key_decoder.hpp"

namespace {

struct key_case {
    char const* name;
    std::string bytes;
    int key;
    std::string rest;  // what the decoder leaves for the next read
};

class pipe_input {
public:
    pipe_input()
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        read_end_ = fds[0];
        write_end_ = fds[1];
    }
    pipe_input(pipe_input const&) = delete;
    pipe_input& operator=(pipe_input const&) = delete;
    ~pipe_input()
    {
        close_writer();
        ::close(read_end_);
    }

    [[nodiscard]] int fd() const { return read_end_; }

    void write(std::string const& bytes) const
    {
        ASSERT_EQ(::write(write_end_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    void close_writer()
    {
        if (write_end_ >= 0) {
            ::close(write_end_);
            write_end_ = -1;
        }
    }

    // Everything left, up to the end of input.
    std::string rest()
    {
        close_writer();
        std::string text;
        char chunk[256];
        for (ssize_t got = 0; (got = ::read(read_end_, chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int read_end_ = -1;
    int write_end_ = -1;
};

TEST(KeyDecoder, OneKeyAndNothingMore)
{
    key_case const cases[] = {
        {"a letter", "ab", 'a', "b"},
        {"Enter in raw mode", "\r\n", 13, "\n"},
        {"Ctrl-C as a key", "\x03x", 3, "x"},
        {"a cursor key (CSI)", "\x1b[Ax", 0, "x"},
        {"a function key with parameters", "\x1b[15;5~x", 0, "x"},
        {"F1 (SS3)", "\x1bOPx", 0, "x"},
        {"Alt with a key", "\x1bxy", 0, "y"},
        {"a lone Esc", "\x1b", 27, ""},
        {"a sequence cut short", "\x1b[1;5", 0, ""},
        {"a two-byte UTF-8 character", "\xc3\xa9z", 0xC3, "z"},
        {"a three-byte UTF-8 character", "\xe2\x82\xacz", 0xE2, "z"},
        {"a four-byte UTF-8 character", "\xf0\x9f\x98\x80z", 0xF0, "z"},
        {"a mouse click (SGR), motions between", "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5mq", 0,
         "q"},
        {"a mouse click (X10)", "\x1b[M *%\x1b[M#*%q", 0, "q"},
        {"a wheel step has no release", "\x1b[<64;1;1Mq", 0, "q"},
    };
    for (auto const& c : cases) {
        pipe_input input;
        input.write(c.bytes);
        EXPECT_EQ(frame::read_key(input.fd()), c.key) << c.name;
        EXPECT_EQ(input.rest(), c.rest) << c.name;
    }
}

TEST(KeyDecoder, ADescriptorPastTheSetsOfSelectIsWaitedForToo)
{
    // The wait for the rest of a sequence takes select for the descriptors
    // its sets hold, and poll past them.
    int const high = FD_SETSIZE + 8;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur <= static_cast<rlim_t>(high)) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= static_cast<rlim_t>(high)) {
            GTEST_SKIP() << "no descriptor past select's sets may be opened here";
        }
        limit.rlim_cur = static_cast<rlim_t>(high) + 1;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    key_case const cases[] = {
        {"a cursor key", "\x1b[Ax", 0, "x"},
        {"a lone Esc", "\x1b", 27, ""},
    };
    for (auto const& c : cases) {
        pipe_input input;
        input.write(c.bytes);
        ASSERT_EQ(::dup2(input.fd(), high), high);
        EXPECT_EQ(frame::read_key(high), c.key) << c.name;
        ::close(high);
        EXPECT_EQ(input.rest(), c.rest) << c.name;
    }
}

TEST(KeyDecoder, TheEndOfInputIsNoKey)
{
    pipe_input input;
    input.close_writer();
    EXPECT_EQ(frame::read_key(input.fd()), -1);
    EXPECT_EQ(frame::read_byte(input.fd()), -1);
}

}  // namespace
