// What the tests do with a program's output: split it into rows after its
// prompt, and compare two texts so that a failure says where they part.
// Header-only, for the GoogleTest suites.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The rows `out` holds after `prefix` (a program's prompt), each without its
// `row_end`. A failure is added when `out` does not start with `prefix` or
// when its last row has no row end.
inline std::vector<std::string> rows_after(std::string_view out, std::string_view prefix,
                                           std::string_view row_end = "\n")
{
    EXPECT_EQ(out.substr(0, prefix.size()), prefix) << "the output does not start with it";
    std::string_view rest = out.substr(std::min(prefix.size(), out.size()));
    std::vector<std::string> rows;
    while (!rest.empty()) {
        std::size_t const at = rest.find(row_end);
        if (at == std::string_view::npos) {
            ADD_FAILURE() << "the output ends inside a row: [" << rest.substr(0, 100) << "]";
            rows.emplace_back(rest);
            break;
        }
        rows.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + row_end.size());
    }
    return rows;
}

// Equal texts, or where they first differ: the sizes, the byte and the line
// of the first difference, and a few bytes of each from there, controls and
// codes past 126 shown as octal escapes (figures of many rows write them).
inline testing::AssertionResult same_text(std::string_view actual, std::string_view expected)
{
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    auto const differ =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    auto const at = static_cast<std::size_t>(differ.first - actual.begin());
    auto const line = std::count(actual.begin(), differ.first, '\n') + 1;
    auto const shown = [at](std::string_view text) {
        if (at >= text.size()) {
            return std::string("(end)");
        }
        std::string out = "\"";
        for (char const c : text.substr(at, 40)) {
            auto const code = static_cast<unsigned char>(c);
            if (code == '\n') {
                out += "\\n";
            } else if (code < 0x20 || code > 0x7E || code == '\\') {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\%03o", code);
                out += escape;
            } else {
                out += c;
            }
        }
        return out + "\"";
    };
    return testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size()
           << ", first difference at byte " << at << " (line " << line << "): got " << shown(actual)
           << ", expected " << shown(expected);
}

}  // namespace testing_support
