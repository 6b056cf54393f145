// The row-count read under hostile input: megabytes of white space, digits
// or NUL bytes, a lone sign, lines far longer than the 512-byte buffer, input
// that ends in the middle of a number. Each case is checked three ways: the
// value the read must give (stated with the case), the independent model of
// the read (value, where the input stands afterwards, whether the last chunk
// cut a line), and the whole programs fed the same input through a pipe.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "figures/figure_table.hpp"
#include "frame/input/input.hpp"
#include "fuzz/row_count_model.hpp"
#include "support/process.hpp"
#include "support/system.hpp"

namespace {

using reliability::model_read;
using reliability::read_outcome;
using testing_support::programs_emulated;
using testing_support::run_program;

constexpr std::size_t mebibyte = std::size_t{1} << 20;

// The reader on a file holding `input`, as the fuzz target runs it.
read_outcome read_file_holding(std::string const& input)
{
    int const fd = testing_support::memory_file_descriptor();
    EXPECT_GE(fd, 0);
    std::string_view rest = input;
    while (!rest.empty()) {
        ssize_t const written = ::write(fd, rest.data(), rest.size());
        EXPECT_GT(written, 0);
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::lseek(fd, 0, SEEK_SET);
    frame::row_reader reader(fd);
    read_outcome got;
    got.value = reader.read_number();
    got.offset = static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR));
    got.line_continues = reader.line_continues();
    ::close(fd);
    return got;
}

// The reader on a pipe whose writer hands over one byte per write, so that
// the reads come back short. The writer may meet a closed pipe when the
// reader is done early; that must not end the test.
std::optional<std::int16_t> read_pipe_byte_by_byte(std::string const& input)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        for (char const byte : input) {
            if (::write(fds[1], &byte, 1) != 1) {
                break;  // the reader is done and gone
            }
        }
        ::close(fds[1]);
    });
    frame::row_reader reader(fds[0]);
    auto const value = reader.read_number();
    ::close(fds[0]);
    writer.join();
    ::sigaction(SIGPIPE, &previous, nullptr);
    return value;
}

struct hostile_case {
    std::string name;
    std::string input;
    std::optional<std::int16_t> value;  // what the read must give
};

std::string repeated(std::string_view piece, std::size_t size)
{
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) {
        text += piece;
    }
    text.resize(size);
    return text;
}

// The pieces one after the other.
std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (auto const piece : pieces) {
        text.append(piece);
    }
    return text;
}

std::vector<hostile_case> hostile_cases()
{
    std::optional<std::int16_t> const none;
    std::string const nul(1, '\0');
    return {
        {"empty", "", none},
        {"only white space", repeated(" \t\n\v\f\r", 4 * mebibyte), none},
        {"megabytes of spaces, then a number", joined({std::string(4 * mebibyte, ' '), "123\n"}),
         123},
        {"megabytes of every white space, then a number",
         joined({repeated("\r\n\t \v\f", 3 * mebibyte), "-77\n"}), -77},
        {"megabytes of empty lines, then a number",
         joined({std::string(2 * mebibyte, '\n'), "9\n"}), 9},
        {"megabytes of digits", std::string(4 * mebibyte, '7'), -1},
        {"a minus and megabytes of digits", joined({"-", std::string(4 * mebibyte, '9'), "\n"}), 0},
        {"megabytes of zeros, then 65537", joined({std::string(3 * mebibyte, '0'), "65537\n"}), 1},
        {"a minus, megabytes of zeros, then 4294967295",
         joined({"-", std::string(3 * mebibyte, '0'), "4294967295\n"}), 1},
        {"megabytes of NUL bytes", std::string(2 * mebibyte, '\0'), none},
        {"a NUL byte before the number", joined({nul, " 5\n"}), none},
        {"megabytes of NUL bytes after the number", joined({"5", std::string(mebibyte, '\0')}), 5},
        {"spaces, a NUL byte, a number", joined({std::string(mebibyte, ' '), nul, "5\n"}), none},
        {"a sign alone", "-", none},
        {"a sign and a line end", "+\n", none},
        {"a sign, megabytes of spaces, a number",
         joined({"-", std::string(2 * mebibyte, ' '), "5\n"}), none},
        {"spaces and a sign at the end", joined({std::string(mebibyte, ' '), "-"}), none},
        {"a number in a line far longer than the buffer",
         joined({"12", std::string(mebibyte, 'x')}), 12},
        {"a number after a line far longer than the buffer",
         joined({std::string(100'000, ' '), "31 and more\n"}), 31},
        {"input that ends in the middle of a number", joined({std::string(mebibyte, ' '), "27"}),
         27},
        {"input that ends after a sign and digits", "-3", -3},
    };
}

TEST(ReliabilityRead, HostileInputGivesTheStatedValueAndFollowsTheModel)
{
    for (auto const& c : hostile_cases()) {
        read_outcome const expected = model_read(c.input);
        EXPECT_EQ(expected.value, c.value) << c.name << ": the model";
        read_outcome const got = read_file_holding(c.input);
        EXPECT_EQ(got, expected) << c.name << ": read " << describe(got) << ", model "
                                 << describe(expected);
    }
}

TEST(ReliabilityRead, NumbersOnEitherSideOfEveryChunkEdge)
{
    // The number, its sign or its first non-digit falls on the last byte of
    // a 512-byte chunk, on the first byte of the next, or next to them.
    int cases = 0;
    for (std::size_t const edge : {std::size_t{512}, std::size_t{1024}, std::size_t{4096}}) {
        for (std::size_t lead = edge - 4; lead <= edge + 2; ++lead) {
            for (std::string const answer :
                 {"7", "-42", "+0065537", "4294967296", "12x", "-", "\n"}) {
                std::string const input = joined({std::string(lead, ' '), answer});
                read_outcome const expected = model_read(input);
                EXPECT_EQ(read_file_holding(input), expected)
                    << lead << " spaces, \"" << answer << '"';
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 3 * 7 * 7);
}

TEST(ReliabilityRead, ShortReadsFromAPipeGiveTheSameValue)
{
    // The inputs of up to 200 kB: one write per byte.
    for (auto const& c : hostile_cases()) {
        if (c.input.size() > 200'000) {
            continue;
        }
        EXPECT_EQ(read_pipe_byte_by_byte(c.input), c.value) << c.name;
    }
    for (std::string const& input :
         {joined({std::string(3000, ' '), "-321\n"}), joined({std::string(700, '0'), "40000"})}) {
        EXPECT_EQ(read_pipe_byte_by_byte(input), model_read(input).value) << input.size();
    }
}

TEST(ReliabilityRead, EveryProgramTakesHostileInputThroughAPipe)
{
    // The whole program: the prompt, then the figure for the value read and
    // status 0, or nothing more, one line on standard error and status 1.
    // Under an emulator, where each start costs about a second, every case
    // goes to the first program that asks, and every other program gets the
    // first case read as a count and the first read as none: the read is the
    // frame's, the same code in each program.
    bool const emulated = programs_emulated();
    std::string_view const first_asking = "number_rhombus";
    bool valued_seen = false;
    bool none_seen = false;
    for (auto const& c : hostile_cases()) {
        bool const every_program = !emulated || !(c.value ? valued_seen : none_seen);
        (c.value ? valued_seen : none_seen) = true;
        for (auto const& f : figure_table::figures()) {
            if (!f.prompt || (!every_program && f.program != first_asking)) {
                continue;
            }
            auto const result = run_program(f.program, c.input);
            std::string const where = std::string(f.program) + ": " + c.name;
            if (c.value) {
                EXPECT_EQ(result.exit_code, 0) << where;
                EXPECT_EQ(result.err, "") << where;
                EXPECT_EQ(static_cast<figure_table::count>(result.out.size()),
                          static_cast<figure_table::count>(f.prompt->size()) + f.bytes(*c.value))
                    << where;
            } else {
                EXPECT_EQ(result.exit_code, 1) << where;
                EXPECT_EQ(result.err, std::string(f.program) + ": no row count was entered\n")
                    << where;
                EXPECT_EQ(result.out, *f.prompt) << where;
            }
            EXPECT_TRUE(result.out.starts_with(*f.prompt)) << where;
        }
    }
}

}  // namespace
