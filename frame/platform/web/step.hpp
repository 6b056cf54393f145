// The page's step mode (web/stepper.js): the page's build compiles a copy of
// each figure's source (tools/step_copy.mjs) in which every console call of
// its loops first goes through step(), with the call's line and the
// counters in scope there, in the order they are declared. In step mode the
// call's report (its line, its values, and where its bytes begin) is kept
// in `step_reports` below, which the page reads at its next import (a
// write, a read, a wait) or when the reports fill it; the program asks the
// page only when it is to be held there, as far as the page said it may
// run. Otherwise step() does nothing but hand `out` back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/platform/web/page.hpp"

namespace frame::platform::web {

// Shared with the page (web/page_imports.js), which learns its address from
// page_stepping(): the page sets the first two words before the program
// goes on from any import; the program adds reports and `used`, the page
// takes them and sets `used` back to 0.
struct step_reports {
    std::int32_t allowed;  // the calls the program may make unheld
    std::int32_t kept;     // no holds past this many calls, no reports past one more
    std::int32_t used;     // words of `words` filled
    // Each report: line, where the call's bytes begin counted from the
    // page's next write, the count of values, the values.
    std::int32_t words[1 << 14];
};

extern "C" {

// Whether this run is stepped (asked once, at the start); the page is told
// where the reports are.
[[clang::import_module("figures"), clang::import_name("stepping")]] int page_stepping(
    step_reports* reports);

// The page takes the reports kept; `hold`: and holds the program at the last.
[[clang::import_module("figures"), clang::import_name("step")]] void page_step(int hold);
}

inline step_reports reports{};
inline bool const stepping = page_stepping(&reports) != 0;
// The calls made so far.
inline std::int32_t calls = 0;
// The line feeds counted in the bytes a console holds (each goes out as
// CR LF, descriptors.cpp): up to `scanned` of them, while the page's output
// stays at `scanned_after`.
inline std::size_t scanned = 0;
inline std::size_t line_feeds = 0;
inline std::size_t scanned_after = 0;

// Where the next call's bytes begin, counted from the page's next write:
// the bytes `held` (a console's, not yet written) as they go out.
inline std::int32_t held_out(std::string_view held)
{
    if (written() != scanned_after || held.size() < scanned) {
        scanned_after = written();
        scanned = 0;
        line_feeds = 0;
    }
    line_feeds += static_cast<std::size_t>(std::count(held.begin() + scanned, held.end(), '\n'));
    scanned = held.size();
    return static_cast<std::int32_t>(held.size() + line_feeds);
}

template <class Out, class... Counters>
Out& step(int line, Out& out, Counters... counters)
{
    // Only the terminal's console is stepped: on the page standard output
    // is always the terminal.
    if constexpr (requires { out.held(); }) {
        if (stepping) {
            // Past the calls kept, only the first is told.
            if (calls > reports.kept) {
                return out;
            }
            calls += 1;
            constexpr auto size = static_cast<std::int32_t>(3 + sizeof...(counters));
            if (reports.used + size > static_cast<std::int32_t>(std::size(reports.words))) {
                page_step(0);
            }
            std::int32_t* const report = reports.words + reports.used;
            report[0] = line;
            report[1] = held_out(out.held());
            report[2] = sizeof...(counters);
            [[maybe_unused]] std::int32_t* value = report + 3;
            ((*value++ = static_cast<std::int32_t>(counters)), ...);
            reports.used += size;
            if (calls > reports.allowed && calls <= reports.kept) {
                // The bytes of the calls before are the page's first.
                out.flush();
                page_step(1);
            }
        }
    }
    return out;
}

}  // namespace frame::platform::web
