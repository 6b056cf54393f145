// The page's step mode (web/stepper.js): the page's build compiles a copy of
// each figure's source (tools/step_copy.py) in which every console call of
// its loops first goes through step(), with the call's line and the
// counters in scope there, in the order they are declared. In step mode the
// console hands over what the calls before wrote, then the page is told the
// line and the values and may keep the program there until the user steps
// on; otherwise step() does nothing but hand `out` back.
#pragma once

#include <cstddef>

namespace frame::platform::web {

extern "C" {

// Whether this run is stepped (asked once, at the start).
[[clang::import_module("figures"), clang::import_name("stepping")]] int page_stepping();

// The call on `line` is about to be made, with the counters `values`
// (count of them, as the page's list of names for the line has them).
[[clang::import_module("figures"), clang::import_name("step")]] void page_step(int line,
                                                                               int const* values,
                                                                               std::size_t count);
}

inline bool const stepping = page_stepping() != 0;

template <class Out, class... Counters>
Out& step(int line, Out& out, Counters... counters)
{
    // Only the terminal's console is stepped: on the page standard output
    // is always the terminal.
    if constexpr (requires { out.flush(); }) {
        if (stepping) {
            out.flush();
            int const values[] = {static_cast<int>(counters)..., 0};
            page_step(line, values, sizeof...(counters));
        }
    }
    return out;
}

}  // namespace frame::platform::web
