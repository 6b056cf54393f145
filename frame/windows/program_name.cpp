// The program's name, from argv[0]: its last path component, either slash
// ending a directory, without the ".exe" that Windows adds (in any case), so
// that messages and --help name the program as the user types it.
#include <string_view>

#include "frame/platform.hpp"

namespace frame::platform {

namespace {

bool ends_with_exe(std::string_view name)
{
    constexpr std::string_view suffix = ".exe";
    if (name.size() <= suffix.size()) {
        return false;
    }
    std::string_view end = name;
    end.remove_prefix(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char const c = end[i];
        char const lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != suffix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view program_name_in(std::string_view argv0)
{
    std::string_view name = argv0;
    std::size_t const separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    if (ends_with_exe(name)) {
        name.remove_suffix(4);
    }
    return name;
}

}  // namespace frame::platform
