// The program's name, from argv[0]; the arguments are main's, as given.
#include <string_view>

#include "frame/platform.hpp"

namespace frame::platform {

namespace {

std::string_view taken;

}  // namespace

void take_arguments(int& /*argc*/, char**& /*argv*/) {}

void take_program_name(char const* argv0)
{
    if (argv0 == nullptr) {
        taken = {};
        return;
    }
    taken = argv0;
    if (std::size_t const slash = taken.rfind('/'); slash != std::string_view::npos) {
        taken.remove_prefix(slash + 1);
    }
}

std::string_view program_name() { return taken; }

}  // namespace frame::platform
