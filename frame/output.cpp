/*
 * Turns an int into decimal text, built backwards from the end of the caller's buffer.
 */
#include "frame/output.hpp"

#include <cstring>

namespace frame {

output_error::output_error(int error_number) : std::runtime_error(std::strerror(error_number)) {}

char* to_decimal(int value, char* end)
{
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        // Unsigned wraparound also negates INT_MIN, whose magnitude 2147483648 no int holds.
        magnitude = 0U - magnitude;
    }
    detail::write_digits(magnitude, end);
    char* begin = end - detail::count_digits(magnitude);
    if (value < 0) {
        *--begin = '-';
    }
    return begin;
}

}  // namespace frame
