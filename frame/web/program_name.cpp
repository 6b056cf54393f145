// The program's name, from argv[0]; the arguments are main's, as the page
// gave them (UTF-8).
#include <string_view>

#include "frame/platform.hpp"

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
