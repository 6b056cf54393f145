// Other programs, for figures --draw: where the running program's file is,
// and running a program with its standard output into a pipe
// (posix_spawn(3), waitpid(2)).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#include <cstdint>
#elif defined(__FreeBSD__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

#include "frame/platform/platform.hpp"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace frame::platform {

namespace {

using detail::text_buffer;

text_buffer described(int error) { return text_buffer(std::strerror(error)); }

// The child, waited for when it goes out of scope, whatever happened
// meanwhile; its pipe closed first, so that a child still writing ends.
class child {
public:
    child(pid_t pid, int output) : pid_(pid), output_(output) {}
    child(child const&) = delete;
    child& operator=(child const&) = delete;
    ~child()
    {
        if (output_ >= 0) {
            ::close(output_);
        }
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    [[nodiscard]] int output() const { return output_; }

    // Closes the pipe and gives the program `grace_ms` to end by itself, then
    // sends it each of `signals` in turn, with the same grace after each.
    // Returns the signal that ended it, 0 when it ended by itself (or had
    // already been waited for), -1 when it outlived them all.
    int stop(std::initializer_list<int> signals, int grace_ms)
    {
        ::close(output_);
        output_ = -1;
        if (pid_ <= 0 || ended_within(grace_ms)) {
            return 0;
        }
        for (int const signal_number : signals) {
            ::kill(pid_, signal_number);
            if (ended_within(grace_ms)) {
                return signal_number;
            }
        }
        return -1;
    }

    // Closes the pipe and waits for the end; returns waitpid's status.
    int wait()
    {
        ::close(output_);
        output_ = -1;
        int status = 0;
        pid_t ended = 0;
        do {
            ended = ::waitpid(pid_, &status, 0);
        } while (ended < 0 && errno == EINTR);
        pid_ = -1;
        return ended < 0 ? -1 : status;
    }

private:
    // Waits at most `ms` for the program to end; true when it has, and it
    // is then waited for.
    bool ended_within(int ms)
    {
        long long const deadline = milliseconds_now() + ms;
        for (;;) {
            int status = 0;
            pid_t const ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_ || (ended < 0 && errno != EINTR)) {
                pid_ = -1;
                return true;
            }
            if (milliseconds_now() >= deadline) {
                return false;
            }
            timespec const pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }

    pid_t pid_;
    int output_;
};

// The program run_collecting is running, for end_running_program.
child* running = nullptr;

#if defined(__APPLE__)

// macOS: dyld's path of the main program file (as it was started, possibly
// through a symbolic link or a relative directory), resolved by realpath(3).
text_buffer running_file()
{
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size);  // fails, giving the size needed
    text_buffer started;
    started.resize(size);
    if (size == 0 || ::_NSGetExecutablePath(started.data(), &size) != 0) {
        return {};
    }
    char* const resolved = ::realpath(started.c_str(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    text_buffer path(resolved);
    std::free(resolved);  // realpath allocated it
    return path;
}

#elif defined(__FreeBSD__)

// FreeBSD: the kernel's path of the process's file (symbolic links
// resolved), from sysctl(3) KERN_PROC_PATHNAME for this process (-1).
text_buffer running_file()
{
    int const name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
    std::size_t size = 0;
    if (::sysctl(name, 4, nullptr, &size, nullptr, 0) != 0 || size == 0) {
        return {};
    }
    text_buffer path;
    path.resize(size);
    if (::sysctl(name, 4, path.data(), &size, nullptr, 0) != 0) {
        return {};
    }
    path.resize(::strnlen(path.data(), size));  // the size counts the closing null
    return path;
}

#else

// Linux (with any C library) keeps the path of the running program's file,
// symbolic links resolved, in /proc/self/exe; a system without it says
// nothing here.
text_buffer running_file()
{
    text_buffer path;
    path.resize(256);
    for (;;) {
        ssize_t const length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

#endif

}  // namespace

std::string_view no_other_programs() { return {}; }

text_buffer program_directory()
{
    text_buffer path = running_file();
    std::size_t const slash = path.view().rfind('/');
    if (path.empty() || path.view().front() != '/' || slash == std::string_view::npos) {
        return {};
    }
    path.resize(slash + 1);
    return path;
}

text_buffer run_collecting(char const* path, char* const* argv, output_taker take, void* context)
{
    // SIGCHLD ignored by whoever started this program (an ignored signal is
    // inherited) has the system reap the program itself, and the wait would
    // find none: the default, which the program inherits too.
    struct sigaction child_ended {};
    child_ended.sa_handler = SIG_DFL;
    sigemptyset(&child_ended.sa_mask);
    ::sigaction(SIGCHLD, &child_ended, nullptr);
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) {
        return "cannot run: " + described(errno);
    }
    // In the child: the pipe's writing end becomes standard output, neither
    // end stays open under another number, and standard input reads the
    // null device. The order holds also when a standard descriptor was
    // closed and the pipe took its number.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (ends[1] != STDOUT_FILENO) {
        ::posix_spawn_file_actions_addclose(&actions, ends[1]);
    }
    if (ends[0] != STDOUT_FILENO) {
        ::posix_spawn_file_actions_addclose(&actions, ends[0]);
    }
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int const error = ::posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return "cannot run: " + described(error);
    }

    child program(pid, ends[0]);
    constexpr std::size_t piece = std::size_t{64} * 1024;
    text_buffer buffer;
    buffer.resize(piece);
    running = &program;
    for (;;) {
        long const got = read_some(program.output(), buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        take(context, buffer.data(), static_cast<std::size_t>(got));
    }
    running = nullptr;
    int const status = program.wait();
    if (status < 0) {
        return "cannot wait for it: " + described(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {};
    }
    if (WIFEXITED(status)) {
        return "exited with status " + detail::decimal(WEXITSTATUS(status));
    }
    return "terminated by signal " + detail::decimal(WTERMSIG(status));
}

text_buffer end_running_program()
{
    if (running == nullptr) {
        return {};
    }
    child& program = *running;
    running = nullptr;
    switch (program.stop({SIGTERM, SIGKILL}, stop_grace_ms)) {
    case 0: return {};
    case SIGTERM: return text_buffer("stopped with SIGTERM");
    case SIGKILL: return text_buffer("stopped with SIGKILL");
    default: return text_buffer("left running: it outlived SIGKILL");
    }
}

}  // namespace frame::platform
