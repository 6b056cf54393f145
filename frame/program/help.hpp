// The text of every program's --help.
#pragma once

#include <string_view>

#include "frame/program/command_line.hpp"
#include "frame/text/text_buffer.hpp"

namespace frame::detail {

// The row count of the sample that a figure program's --help shows.
inline constexpr int help_sample_rows = 3;

// The text of --help. `sample` is what a figure program writes when it is
// answered with help_sample_rows (its prompt, the answer and a line feed,
// then its figure), or its fixed figure; empty for the list. It is shown
// laid out as the 80-column screen shows it: a line break after every
// character that lands in column 80, and the last line ended.
text_buffer help_text(kind k, invocation const& given, std::string_view sample);

}  // namespace frame::detail
