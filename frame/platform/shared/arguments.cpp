// The program's name and arguments where main gets them in UTF-8, as they
// were given (the POSIX systems, the page): the name is argv[0]'s last part.
#include <string_view>

#include "frame/platform/platform.hpp"

namespace frame::platform {

void take_arguments(int& /*argc*/, char**& /*argv*/) {}

std::string_view program_name_in(std::string_view argv0)
{
    if (std::size_t const slash = argv0.rfind('/'); slash != std::string_view::npos) {
        argv0.remove_prefix(slash + 1);
    }
    return argv0;
}

}  // namespace frame::platform
