// The page's step mode (web/stepper.js): the page's build compiles a copy of
// each figure's source (tools/step_copy.mjs) in which every console call of
// its loops first goes through step(), with the call's line and the
// counters in scope there, in the order they are declared; every statement
// of its lambda (a declaration with a value, an expression) is followed by
// after(), and every test (a for's, while's, do's or if's condition) goes
// through test(), which hands its outcome back. A run is stepped a console
// call at a time or a statement at a time, as the page says at its start:
// only the reports of that kind are made. Each report (its line, what it
// is, its values, and where the bytes stand) is kept in `step_reports`
// below, which the page reads at its next import (a write, a read, a wait)
// or when the reports fill it; the program asks the page only when it is
// to be held there, as far as the page said it may run. Unstepped, each
// does nothing but hand `out` or the outcome back.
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
    // Each report: what it is (report_code), where the bytes stand counted
    // from the page's next write (a call's: where its bytes begin), the
    // count of values, the values.
    std::int32_t words[1 << 14];
};

extern "C" {

// How this run is stepped (asked once, at the start): not (0), a console
// call at a time (1), a statement and a test at a time (2); the page is
// told where the reports are.
[[clang::import_module("figures"), clang::import_name("stepping")]] int page_stepping(
    step_reports* reports);

// The page takes the reports kept; `hold`: and holds the program at the last.
[[clang::import_module("figures"), clang::import_name("step")]] void page_step(int hold);
}

enum : int { unstepped, by_calls, by_statements };
inline step_reports reports{};
inline int const stepping = page_stepping(&reports);
// The reports made so far.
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

// A report's first word: its line, its place among the steps of that line
// (bin/NAME.steps.json lists them), and what it is: a call (0), a
// statement (1), a test that failed (2) or held (3).
constexpr std::int32_t report_code(int line, int slot, int kind)
{
    return static_cast<std::int32_t>((line << 8) | (slot << 2) | kind);
}

// Keeps a report; `counted`: it is a step, which the page may hold the
// program at. Out of line, and off the unstepped path of the calls below:
// an unstepped run pays a test of `stepping` a report.
template <class Out, class... Counters>
[[gnu::noinline, gnu::cold]] void report(std::int32_t code, Out& out, bool counted,
                                         Counters... counters)
{
    // Past the reports kept, only the first is told.
    if (calls > reports.kept) {
        return;
    }
    calls += counted ? 1 : 0;
    constexpr auto size = static_cast<std::int32_t>(3 + sizeof...(counters));
    if (reports.used + size > static_cast<std::int32_t>(std::size(reports.words))) {
        page_step(0);
    }
    std::int32_t* const words = reports.words + reports.used;
    words[0] = code;
    words[1] = held_out(out.held());
    words[2] = sizeof...(counters);
    [[maybe_unused]] std::int32_t* value = words + 3;
    ((*value++ = static_cast<std::int32_t>(counters)), ...);
    reports.used += size;
    if (counted && calls > reports.allowed && calls <= reports.kept) {
        // The bytes of the reports before are the page's first.
        out.flush();
        page_step(1);
    }
}

// Only the terminal's console is stepped: on the page standard output is
// always the terminal.
template <class Out>
concept stepped_console = requires(Out& out)
{
    out.held();
};

// Whether a statement-stepped run has told the page where its figure's
// bytes begin.
inline bool figure_begun = false;

// Before a console call. Stepped by statements, a call before the first
// step says where the figure's bytes begin (the first step's begin there),
// and is no step.
template <class Out, class... Counters>
Out& step(int line, Out& out, Counters... counters)
{
    if constexpr (stepped_console<Out>) {
        if (stepping != unstepped) [[unlikely]] {
            if (stepping == by_calls) {
                report(report_code(line, 0, 0), out, true, counters...);
            } else if (calls == 0 && !figure_begun) {
                figure_begun = true;
                report(report_code(line, 0, 0), out, false);
            }
        }
    }
    return out;
}

// After a statement.
template <class Out, class... Counters>
void after(int line, int slot, Out& out, Counters... counters)
{
    if constexpr (stepped_console<Out>) {
        if (stepping == by_statements) [[unlikely]] {
            report(report_code(line, slot, 1), out, true, counters...);
        }
    }
}

// A test's outcome, reported with the counters once they are read after
// it: test(...).values(i, j). A member call's object is evaluated before its
// arguments, so the counters are those the test left.
template <class Out>
struct tested {
    int line;
    int slot;
    Out& out;
    bool outcome;

    template <class... Counters>
    bool values(Counters... counters) const
    {
        if constexpr (stepped_console<Out>) {
            if (stepping == by_statements) [[unlikely]] {
                report(report_code(line, slot, outcome ? 3 : 2), out, true, counters...);
            }
        }
        return outcome;
    }
};

template <class Out>
tested<Out> test(int line, int slot, Out& out, bool outcome)
{
    return {line, slot, out, outcome};
}

}  // namespace frame::platform::web
