// Other programs, for figures --draw: a web page runs one program, which
// cannot start another.
#include "frame/platform.hpp"

namespace frame::platform {

detail::text_buffer program_directory() { return {}; }

detail::text_buffer run_collecting(char const* /*path*/, char* const* /*argv*/,
                                   output_taker /*take*/, void* /*context*/)
{
    return detail::text_buffer("cannot run: programs cannot be run from a web page");
}

detail::text_buffer end_running_program() { return {}; }

}  // namespace frame::platform
