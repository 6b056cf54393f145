/*
 * Turns ints into decimal text from the last digit backwards, and uses that same conversion to
 * fill the shared table of small values on demand. The table grows in whole blocks of 100, and the
 * filled mark moves only after the entries below it are written.
 */
#include "frame/text/decimal.hpp"

#include <cstring>

namespace frame {

char* to_decimal(int value, char* end)
{
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        // Negating as unsigned also covers INT_MIN: -2147483648 gives 2147483648, ten digits and a
        // sign.
        magnitude = 0U - magnitude;
    }
    detail::write_digits(magnitude, end);
    char* begin = end - detail::count_digits(magnitude);
    if (value < 0) {
        *--begin = '-';
    }
    return begin;
}

namespace detail {

small_number small_numbers[small_number_count];
unsigned small_numbers_filled = 0;

unsigned fill_small_numbers(unsigned value)
{
    // 250 gives 300, so entries up to 299 get filled.
    unsigned const end = (value / 100 + 1) * 100;
    for (unsigned v = small_numbers_filled; v < end; ++v) {
        small_number& entry = small_numbers[v];
        char* const digits_end = entry.digits + sizeof entry.digits;
        char const* const begin = to_decimal(static_cast<int>(v), digits_end);
        auto const length = static_cast<std::size_t>(digits_end - begin);
        // The digits end at the field's last byte and must start at its first; source and target
        // can overlap, as 123 moves down by one byte.
        std::memmove(entry.digits, begin, length);
        std::memset(entry.digits + length, 0, sizeof entry.digits - length);
        entry.length = static_cast<unsigned char>(length);
    }
    if (end > small_numbers_filled) {
        small_numbers_filled = end;
    }
    return small_numbers_filled;
}

}  // namespace detail

}  // namespace frame
