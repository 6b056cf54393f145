// A Windows program for the tests under wine: runs a program on its own
// console and tells the console's modes before and after it, as `stty -g`
// around a program tells a terminal's settings. Under wine every Windows
// program started from a Unix terminal gets a console of its own, which ends
// with it; a program run from this one shares this one's console, which
// outlives the program.
//
//   console_session REPORT PROGRAM [ARGUMENT...]
//
// writes to REPORT (a Windows path) the lines
//
//   input BEFORE AFTER
//   output BEFORE AFTER
//
// the modes of standard input's and standard output's console in
// hexadecimal, and ends with the program's exit status. Console control
// events (Ctrl-C) are the program's: this one waits on.
#include <windows.h>
#include <cstdio>
#include <string>

namespace {

BOOL WINAPI carry_on(DWORD /*event*/) { return TRUE; }

// An argument as the C runtime's parser reads it back: in quotes when it
// holds a blank or a quote or is empty, with the backslashes before a quote
// doubled and the quote escaped.
std::string quoted(std::string const& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        return argument;
    }
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char const c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

struct modes {
    DWORD input = 0;
    DWORD output = 0;
};

modes current_modes()
{
    modes now;
    ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &now.input);
    ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &now.output);
    return now;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: console_session REPORT PROGRAM [ARGUMENT...]\n", stderr);
        return 125;
    }
    ::SetConsoleCtrlHandler(carry_on, TRUE);
    std::string command_line = quoted(argv[2]);
    for (int i = 3; i < argc; ++i) {
        command_line += ' ';
        command_line += quoted(argv[i]);
    }
    modes const before = current_modes();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
        std::fprintf(stderr, "console_session: cannot start %s (error %lu)\n", argv[2],
                     ::GetLastError());
        return 126;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    modes const after = current_modes();
    std::FILE* const report = std::fopen(argv[1], "wb");
    if (report == nullptr) {
        return 125;
    }
    std::fprintf(report, "input %lx %lx\noutput %lx %lx\n", before.input, after.input,
                 before.output, after.output);
    std::fclose(report);
    return static_cast<int>(status);
}
