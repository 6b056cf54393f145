// The glyphs on a console: it is written in UTF-16, converted from UTF-8
// (descriptors.cpp), so every glyph shows as it is, whatever the console's
// code page and the user's locale.
#include "frame/platform/platform.hpp"

namespace frame::platform {

glyph_table locale_glyphs() { return utf8_glyphs(); }

bool utf8_locale() { return true; }

}  // namespace frame::platform
