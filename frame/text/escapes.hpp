// The escape sequences of a terminal that takes them, as the consoles write
// them and the systems name them for a terminal they prepare.
#pragma once

#include <string_view>

namespace frame {

// What clears a terminal's screen in its current colours with blinking off
// and homes the cursor: SGR 25, ED 2, CUP.
inline constexpr std::string_view escape_clear = "\x1b[25m\x1b[2J\x1b[H";

}  // namespace frame
