// Other programs, for figures --draw: a web page runs one program, which
// cannot start another.
#include "frame/platform/platform.hpp"

namespace frame::platform {

namespace {

constexpr std::string_view why_not = "programs cannot be run from a web page";

}  // namespace

std::string_view no_other_programs() { return why_not; }

detail::text_buffer program_directory() { return {}; }

detail::text_buffer run_collecting(char const* /*path*/, char* const* /*argv*/,
                                   output_taker /*take*/, void* /*context*/)
{
    return detail::text_buffer("cannot run: ") + why_not;
}

detail::text_buffer end_running_program() { return {}; }

}  // namespace frame::platform
