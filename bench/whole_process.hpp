// What the whole-process comparisons share: starting a program in a forked
// child, the number of rounds, and the median of a case's runs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// Replaces the child with the program named by words[0] (a path, or a name
// looked up in PATH); exits 127 when it cannot be started.
[[noreturn]] inline void exec_words(std::vector<std::string> const& words)
{
    std::vector<char*> args;
    args.reserve(words.size() + 1);
    for (auto const& word : words) {
        args.push_back(const_cast<char*>(word.c_str()));
    }
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// The number of rounds: FIGURES_BENCH_REPETITIONS, or `default_rounds`.
inline int rounds(int default_rounds)
{
    char const* const text = std::getenv("FIGURES_BENCH_REPETITIONS");
    return text != nullptr ? std::max(1, std::atoi(text)) : default_rounds;
}

// The median of some runs' values; 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    std::size_t const middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench
