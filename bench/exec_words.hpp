// Starts a program in a forked child: its words as execvp takes them.
#pragma once

#include <unistd.h>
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

}  // namespace bench
