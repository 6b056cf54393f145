// A second, independent statement of how the row count is read, for checking
// the reader against: the whole input is looked at as one text, the number is
// cut out of it with string searches, and its value is worked out with
// modular arithmetic on the digit text, where the reader streams byte by byte
// through its buffer and accumulates.
//
// The rules: white space (space, \t, \n, \v, \f, \r) is skipped; one "+" or
// "-" may follow; then one or more digits. A value above 4294967295 becomes
// 2147483647 (-2147483648 after "-") and no further digit is taken;
// otherwise "-" negates it modulo 2^32. The row count is the low 16 bits,
// signed. No digit after the white space and sign: no row count.
//
// The model also says how far the reader must have read its descriptor: the
// reader takes 512 bytes at a time and looks at one byte past the number (not
// after a value that saturated), so a regular file stands at the end of the
// 512-byte chunk holding the last byte looked at, or at its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reliability {

struct read_outcome {
    std::optional<std::int16_t> value;
    std::size_t offset = 0;       // where the descriptor stands afterwards
    bool line_continues = false;  // the last chunk was full and did not end a line

    bool operator==(read_outcome const&) const = default;
};

inline std::string describe(read_outcome const& outcome)
{
    std::string text = outcome.value ? std::to_string(*outcome.value) : std::string("none");
    text += " at offset " + std::to_string(outcome.offset);
    text += outcome.line_continues ? ", line continues" : "";
    return text;
}

inline read_outcome model_read(std::string_view input)
{
    constexpr std::size_t chunk = 512;
    std::size_t const size = input.size();
    std::optional<std::int16_t> value;
    std::size_t last_looked_at = size;  // size: the reader met the end of input

    std::size_t at = input.find_first_not_of(" \t\n\v\f\r");
    at = at == std::string_view::npos ? size : at;
    bool negative = false;
    if (at < size && (input[at] == '+' || input[at] == '-')) {
        negative = input[at] == '-';
        ++at;
    }
    if (at < size && input[at] >= '0' && input[at] <= '9') {
        std::size_t end = input.find_first_not_of("0123456789", at);
        end = end == std::string_view::npos ? size : end;
        std::string_view const digits = input.substr(at, end - at);
        std::size_t zeros = digits.find_first_not_of('0');
        zeros = zeros == std::string_view::npos ? digits.size() : zeros;
        std::string_view const significant = digits.substr(zeros);

        // The significant digit at which the value first passes 4294967295:
        // the 10th when the first ten spell a larger number, else the 11th.
        std::string_view const largest = "4294967295";
        std::size_t saturating_digit = std::string_view::npos;
        if (significant.size() >= largest.size() &&
            significant.substr(0, largest.size()) > largest) {
            saturating_digit = largest.size() - 1;
        } else if (significant.size() > largest.size()) {
            saturating_digit = largest.size();
        }

        std::uint32_t bits = 0;
        if (saturating_digit != std::string_view::npos) {
            bits = negative ? 0x8000'0000U : 0x7FFF'FFFFU;
            last_looked_at = at + zeros + saturating_digit;
        } else {
            std::uint64_t const magnitude =
                significant.empty() ? 0 : std::stoull(std::string(significant));
            std::uint64_t const modulus = std::uint64_t{1} << 32;
            bits =
                static_cast<std::uint32_t>(negative ? (modulus - magnitude) % modulus : magnitude);
            last_looked_at = end;
        }
        long const low = static_cast<long>(bits % 65536);
        value = static_cast<std::int16_t>(low >= 32768 ? low - 65536 : low);
    } else {
        last_looked_at = at;
    }

    read_outcome outcome;
    outcome.value = value;
    if (last_looked_at >= size) {
        outcome.offset = size;  // the end was met: nothing is left to continue
    } else {
        std::size_t const chunk_start = last_looked_at / chunk * chunk;
        std::size_t const chunk_end = std::min(chunk_start + chunk, size);
        outcome.offset = chunk_end;
        outcome.line_continues = chunk_end - chunk_start == chunk && input[chunk_end - 1] != '\n';
    }
    return outcome;
}

}  // namespace reliability
