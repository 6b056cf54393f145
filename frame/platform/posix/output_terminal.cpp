// How the terminal on standard output takes the frame's output, through
// TERM and termios.
#include <termios.h>

#include <cstdlib>
#include <string_view>

#include "frame/platform/platform.hpp"
#include "frame/text/escapes.hpp"

namespace frame::platform {

namespace {

// Terminal types known to take no escape sequences.
bool takes_escape_sequences(char const* term)
{
    if (term == nullptr) {
        return false;
    }
    std::string_view const name(term);
    return !name.empty() && name != "dumb" && name != "cons25" && name != "emacs";
}

}  // namespace

// Escape sequences unless TERM is unset, empty or a type known not to take
// them (dumb, cons25, emacs); LF alone when the terminal has OPOST and ONLCR
// set. Nothing is changed.
terminal_output prepare_terminal_output(int fd)
{
    return {takes_escape_sequences(std::getenv("TERM")) ? escape_clear : std::string_view(),
            terminal_adds_cr(fd, false)};
}

bool terminal_adds_cr(int fd, bool otherwise)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return otherwise;
    }
    return (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0;
}

}  // namespace frame::platform
