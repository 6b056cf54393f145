// The page's terminal as standard output's (xterm.js in its default
// settings): it takes escape sequences; an LF written goes out as CR LF
// (descriptors.cpp).
#include "frame/platform/platform.hpp"
#include "frame/text/escapes.hpp"

namespace frame::platform {

terminal_output prepare_terminal_output(int /*fd*/) { return {escape_clear, true}; }

// The page's line ends never change.
bool terminal_adds_cr(int /*fd*/, bool otherwise) { return otherwise; }

}  // namespace frame::platform
