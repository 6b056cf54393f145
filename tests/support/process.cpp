#include "support/process.hpp"

#include "support/system.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testing_support {

// The programs under test may be built for another system than the tests:
// FIGURES_PROGRAM_SUFFIX is their file names' suffix, and FIGURES_EMULATOR
// the command that runs them, its words separated by ';' (as CMake lists
// them). Both are empty for programs built with the tests.
#ifndef FIGURES_PROGRAM_SUFFIX
#define FIGURES_PROGRAM_SUFFIX ""
#endif
#ifndef FIGURES_EMULATOR
#define FIGURES_EMULATOR ""
#endif

std::string program_path(std::string_view program)
{
    // FIGURES_BIN_DIR in the environment points the tests at the programs of
    // another build (the musl build's, say).
    char const* const other = std::getenv("FIGURES_BIN_DIR");
    std::string const dir = other != nullptr && *other != '\0' ? other : FIGURES_BIN_DIR;
    return dir + "/" + std::string(program) + FIGURES_PROGRAM_SUFFIX;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> program_words(std::string_view program)
{
    if (program.starts_with('/')) {
        return {std::string(program)};
    }
    std::vector<std::string> words;
    constexpr char const* configured = FIGURES_EMULATOR;
    std::string_view emulator = configured;
    while (!emulator.empty()) {
        std::size_t const end = std::min(emulator.find(';'), emulator.size());
        if (end > 0) {
            words.emplace_back(emulator.substr(0, end));
        }
        emulator.remove_prefix(std::min(end + 1, emulator.size()));
    }
    words.push_back(program_path(program));
    return words;
}

bool programs_emulated()
{
    return std::string_view(FIGURES_EMULATOR).find_first_not_of(';') != std::string_view::npos;
}

namespace {

void check(bool ok, char const* what)
{
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

void redirect(char const* path, int flags, int target)
{
    int const fd = ::open(path, flags, 0644);
    if (fd < 0) {
        ::_exit(126);
    }
    ::dup2(fd, target);
    ::close(fd);
}

}  // namespace

namespace {

run_result run_once(std::string_view program, run_options const& options)
{
    std::vector<std::string> words = program_words(program);
    std::string const path = words.front();
    // argv[0] as the test gives it: only for a program started directly (an
    // emulator needs the program's file there).
    if (options.name && words.size() == 1) {
        words.front() = *options.name;
    }
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> const argv =
        options.no_argv ? std::vector<char*>{nullptr} : pointers_to(words);
    int in_pipe[2];
    int out_pipe[2];
    int err_pipe[2];
    check(close_on_exec_pipe(in_pipe), "pipe");
    check(close_on_exec_pipe(out_pipe), "pipe");
    check(close_on_exec_pipe(err_pipe), "pipe");

    pid_t const child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        if (options.close_input) {
            ::close(STDIN_FILENO);
        } else if (!options.input_file.empty()) {
            redirect(options.input_file.c_str(), O_RDONLY, STDIN_FILENO);
        } else {
            ::dup2(in_pipe[0], STDIN_FILENO);
        }
        if (options.nonblocking_input) {
            ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        }
        if (options.close_output) {
            ::close(STDOUT_FILENO);
        } else if (!options.output_file.empty()) {
            redirect(options.output_file.c_str(), O_WRONLY | O_TRUNC | O_CREAT, STDOUT_FILENO);
        } else {
            ::dup2(out_pipe[1], STDOUT_FILENO);
        }
        ::dup2(options.errors_into_output ? STDOUT_FILENO : err_pipe[1], STDERR_FILENO);
        ::execvp(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    run_result result;
    std::string_view pending = options.input;
    int in_fd = in_pipe[1];
    if (pending.empty()) {
        ::close(in_fd);
        in_fd = -1;
    } else {
        ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    int out_fd = out_pipe[0];
    int err_fd = err_pipe[0];
    auto const started = std::chrono::steady_clock::now();
    auto const deadline = started + std::chrono::seconds(options.timeout_seconds);
    auto const input_from = started + std::chrono::milliseconds(options.input_delay_ms);
    std::string chunk(1 << 16, '\0');
    bool killed = false;

    // The writer of the input may meet a closed pipe when the program stops
    // reading; that is not our death.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);

    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        int count = 0;
        auto add = [&](int fd, short events) {
            if (fd >= 0) {
                fds[count++] = pollfd{fd, events, 0};
            }
        };
        add(out_fd, POLLIN);
        add(err_fd, POLLIN);
        if (std::chrono::steady_clock::now() >= input_from) {
            add(in_fd, POLLOUT);
        }
        int const ready = ::poll(fds, static_cast<nfds_t>(count), 20);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline && !killed) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            int const fd = fds[i].fd;
            if (fd == in_fd) {
                ssize_t const written = ::write(in_fd, pending.data(), pending.size());
                if (written > 0) {
                    pending.remove_prefix(static_cast<std::size_t>(written));
                }
                if ((written < 0 && errno != EAGAIN) || pending.empty()) {
                    ::close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            ssize_t const got = ::read(fd, chunk.data(), chunk.size());
            if (got <= 0) {
                ::close(fd);
                (fd == out_fd ? out_fd : err_fd) = -1;
                continue;
            }
            std::string_view const piece(chunk.data(), static_cast<std::size_t>(got));
            if (fd == err_fd) {
                result.err += piece;
            } else if (options.sink) {
                options.sink(piece);
            } else {
                result.out += piece;
            }
        }
    }
    if (in_fd >= 0) {
        ::close(in_fd);
    }
    ::sigaction(SIGPIPE, &previous, nullptr);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    if (killed) {
        std::string command;
        for (auto const& word : words) {
            command += (command.empty() ? "" : " ") + word;
        }
        throw std::runtime_error(command + " did not end within the time limit");
    }
    return result;
}

}  // namespace

run_result run_program(std::string_view program, run_options const& options)
{
    bool const emulated = program_words(program).size() > 1;
    if (!emulated) {
        return run_once(program, options);
    }
    // Under wine a run rarely ends with status 1 having written nothing on
    // either output, which none of the programs' own ends does: each that
    // gives status 1 says why on standard error first. Such a run is taken
    // for wine failing to start the program and is run once more, and only
    // such a run; a program that really ends so ends so again.
    std::size_t handed = 0;
    run_options counted = options;
    if (options.sink) {
        counted.sink = [&](std::string_view piece) {
            handed += piece.size();
            options.sink(piece);
        };
    }
    run_result result = run_once(program, counted);
    if (result.exit_code == 1 && result.out.empty() && result.err.empty() && handed == 0) {
        std::fprintf(stderr, "%s: ended with status 1 before writing anything; run again\n",
                     std::string(program).c_str());
        result = run_once(program, counted);
    }
    return result;
}

run_result run_program(std::string_view program, std::string const& input)
{
    run_options options;
    options.input = input;
    return run_program(program, options);
}

}  // namespace testing_support
