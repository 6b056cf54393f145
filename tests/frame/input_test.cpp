// The read of the row count: scanf("%d") into a 16-bit int.
#include <gtest/gtest.h>

#include <unistd.h>
#include <optional>
#include <string>

#include "frame/input/input.hpp"
#include "support/system.hpp"

namespace {

// Checks how the frame's row reader turns raw bytes into a 16-bit count and how far it reads its
// descriptor. The table test passes each input through this helper, which puts the bytes in a
// fresh memory descriptor, rewinds it and reads one number. The last test uses a pipe instead,
// because it must see what stays unread.
std::optional<std::int16_t> read_from(std::string const& input)
{
    int const fd = testing_support::memory_file_descriptor();
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns one.
    EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::lseek(fd, 0, SEEK_SET);
    frame::row_reader reader(fd);
    auto const value = reader.read_number();
    ::close(fd);
    return value;
}

struct read_case {
    std::string input;
    std::optional<std::int16_t> expected;
};

TEST(RowCount, ReadsAsScanfDoesIntoSixteenBits)
{
    // Both long inputs exceed 512 bytes, so the zeros or blanks continue past one buffer fill.
    std::string const leading_zeros_across_refill = std::string(700, '0') + "8\n";
    std::string const space_across_refill = std::string(1500, ' ') + "\n\n-42";
    std::optional<std::int16_t> const none;
    // Out-of-range results fit a clamp to signed 32 bits, then keeping the low 16: 70000 gives
    // 70000 - 65536 = 4464; 4294967296 clamps to 2147483647, giving -1; -4294967296 clamps to
    // -2147483648, giving 0.
    read_case const cases[] = {
        {"4\n", 4},
        {"  12abc\n", 12},
        {"+5\n", 5},
        {"-3\n", -3},
        {"007\n", 7},
        {"- 5\n", none},
        {"-\n", none},
        {"+", none},
        {"\n\n\n  9\n", 9},
        {" \t\v\f\r\n13", 13},
        {"70000\n", 4464},
        {"65536\n", 0},
        {"40000\n", -25536},
        {"65537\n", 1},
        {"32767\n", 32767},
        {"32768\n", -32768},
        {"-32768\n", -32768},
        {"-32769\n", 32767},
        {"4294967295\n", -1},
        {"4294967296\n", -1},
        {"-4294967296\n", 0},
        {"99999999999999999999\n", -1},
        {"-99999999999999999999\n", 0},
        {leading_zeros_across_refill, 8},
        {space_across_refill, -42},
        {"", none},
        {"   \n\n", none},
        {"abc\n", none},
        {std::string("\0 5", 3), none},
        {"12", 12},
        {"5 6\n", 5},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(read_from(c.input), c.expected) << '"' << c.input.substr(0, 40) << '"';
    }
}

TEST(RowCount, ReadsThroughA512ByteBuffer)
{
    // The buffer takes at most 512 bytes at a time from its descriptor; what
    // it did not take is still there for the next reader (the key wait).
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string input = "3" + std::string(600, 'x') + "K";
    ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    frame::row_reader reader(fds[0]);
    EXPECT_EQ(reader.read_number(), std::optional<std::int16_t>(3));
    // Larger than the 90 bytes expected (602 - 512), so a reader that took fewer than 512 would
    // show in the count.
    std::string rest(200, '\0');
    ssize_t const got = ::read(fds[0], rest.data(), rest.size());
    ASSERT_EQ(got, static_cast<ssize_t>(input.size() - 512));
    EXPECT_EQ(rest.substr(0, static_cast<std::size_t>(got)), input.substr(512));
    ::close(fds[0]);
}

}  // namespace
