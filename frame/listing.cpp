// The main of `figures`: the figure programs from the catalogue, one a line.
#include <algorithm>
#include <string>

#include "frame/catalogue.hpp"
#include "frame/command_line.hpp"
#include "frame/program.hpp"

namespace frame::detail {

int list_figures(invocation const& given)
{
    request const asked = read_command_line(given, kind::list);
    if (asked.what == request::action::end) {
        return asked.status;
    }
    std::size_t width = 0;
    for (auto const& program : figure_programs()) {
        width = std::max(width, program.name.size());
    }
    std::string list;
    for (auto const& program : figure_programs()) {
        list += program.name;
        list.append(width + 2 - program.name.size(), ' ');
        list += program.summary;
        list += '\n';
    }
    return write_out(list);
}

}  // namespace frame::detail
