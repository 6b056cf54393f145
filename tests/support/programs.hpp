// The programs the build makes, as figures/CMakeLists.txt publishes them:
// the one that lists the figures, and the figure programs.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::string const listing_program = FIGURES_LISTING_PROGRAM;

// The figure programs, in the build's order.
inline std::vector<std::string> drawing_programs()
{
    std::vector<std::string> programs;
    std::istringstream names(FIGURES_DRAWING_PROGRAMS);
    for (std::string name; names >> name;) {
        programs.push_back(name);
    }
    return programs;
}

// Every program: the listing one first, then the figure programs.
inline std::vector<std::string> every_program()
{
    std::vector<std::string> programs = drawing_programs();
    programs.insert(programs.begin(), listing_program);
    return programs;
}

}  // namespace testing_support
