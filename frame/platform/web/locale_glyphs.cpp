// The page's terminal takes UTF-8, whatever the locale.
#include "frame/platform/platform.hpp"

namespace frame::platform {

glyph_table locale_glyphs() { return utf8_glyphs(); }

bool utf8_locale() { return true; }

}  // namespace frame::platform
