// Decimal digits for both consoles: a value's text, and the tables that
// make it fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace frame {

// Converts a value to decimal, written backwards so that the text ends at
// `end`; returns where the text begins. Room for 11 characters is needed.
char* to_decimal(int value, char* end);

namespace detail {

// "00" to "99": two digits per division by 100.
inline constexpr char digit_pairs[201] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

[[gnu::always_inline]] inline int count_digits(std::uint32_t u)
{
    if (u < 10) return 1;
    if (u < 100) return 2;
    if (u < 1000) return 3;
    if (u < 10000) return 4;
    if (u < 100000) return 5;
    if (u < 1000000) return 6;
    if (u < 10000000) return 7;
    if (u < 100000000) return 8;
    if (u < 1000000000) return 9;
    return 10;
}

// Writes the digits of u so that they end just before `end`. Four digits are
// split off at a time, so that their two pairs do not wait for each other.
[[gnu::always_inline]] inline void write_digits(std::uint32_t u, char* end)
{
    while (u >= 10000) {
        std::uint32_t const low = u % 10000;
        u /= 10000;
        std::memcpy(end - 2, digit_pairs + std::size_t{2} * (low % 100), 2);
        std::memcpy(end - 4, digit_pairs + std::size_t{2} * (low / 100), 2);
        end -= 4;
    }
    if (u >= 100) {
        std::memcpy(end - 2, digit_pairs + std::size_t{2} * (u % 100), 2);
        u /= 100;
        end -= 2;
    }
    if (u >= 10) {
        std::memcpy(end - 2, digit_pairs + std::size_t{2} * u, 2);
    } else {
        end[-1] = static_cast<char>('0' + u);
    }
}

// The decimal text of every value below 10000, ready to store: its digits
// from the first byte on, and how many there are. Most figures' values are
// below it, and one load then replaces the whole conversion.
struct alignas(8) small_number {
    char digits[4];
    char unused[3];
    unsigned char length;
};

inline constexpr unsigned small_number_count = 10000;

// The table starts as zeros, which the program file does not carry, and is
// filled as far as a figure's values reach: up to the end of the block of
// 100 that holds the largest value looked up so far. A small figure fills
// one block; a large one fills the table once, a block at a time.
//
// Declared without its size: what bounds a look-up is the filled mark. With
// the size in view, GCC 12 at -O3 compiled countdown_ramp's loop so that
// 10001, past the table, was taken for a value in it (and filled past its
// end); the figure's test at 32766 rows caught it.
extern small_number small_numbers[];

// How far the table is filled: every value below it has its entry.
extern unsigned small_numbers_filled;

// Fills the table up to the end of the block that holds `value` (below
// small_number_count); returns how far it is filled then.
[[gnu::cold]] unsigned fill_small_numbers(unsigned value);

// Stores the digits of a value below small_numbers_filled at the end of a
// number field of `width` (at most 8) that starts at `p`, over blanks already
// stored there: the table's 4 bytes in one store. Returns the field's end.
[[gnu::always_inline]] inline char* store_small_digits(char* p, unsigned value, int width)
{
    small_number const& text = small_numbers[value];
    int const length = text.length;
    p += width > length ? width - length : 0;
    std::memcpy(p, text.digits, 4);
    return p + length;
}

}  // namespace detail

}  // namespace frame
