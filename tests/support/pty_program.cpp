/*
 * Runs a program on a pseudo-terminal whose master side the test holds, and gathers its output in
 * bytes_. The constructor forks and executes; wait_for, wait_for_size and finish pull output in
 * through read_some, while program_pid and wait_end only poll the process. reap stores the status
 * once, and a status_ still at -1 tells the other methods, the destructor included, that the child
 * has not been collected. Output is taken in only during the reading calls, so a program that
 * writes a lot can block until one of them runs.
 */
#include "support/pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

#include "support/process.hpp"
#include "support/system.hpp"

namespace testing_support {

namespace {

constexpr auto deadline_after = std::chrono::seconds(10);

// The test's environment with the changes made: "NAME=value" set, "NAME"
// removed.
std::vector<std::string> environment_with(std::vector<std::string> const& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    for (auto const& change : changes) {
        std::string const name = change.substr(0, change.find('='));
        // The "=" is part of the comparison, so a change to TERM leaves TERMINFO alone; removing
        // the old entry first avoids a duplicate.
        std::erase_if(entries, [&](std::string const& e) { return e.rfind(name + "=", 0) == 0; });
        if (change.find('=') != std::string::npos) {
            entries.push_back(change);
        }
    }
    return entries;
}

}  // namespace

pty_program::pty_program(std::string const& program, options const& how)
{
    std::vector<std::string> entries = environment_with(how.environment);
    // Both pointer arrays are ready before the fork, which leaves the child little but system
    // calls to make before execve.
    std::vector<char*> const envp = pointers_to(entries);
    path_ = program_path(program);
    std::vector<std::string> words = {path_};
    // The launcher becomes argv[0] and the program's path its first argument.
    if (how.as_job) {
        words.insert(words.begin(), FOREGROUND_PATH);
    }
    words.insert(words.end(), how.arguments.begin(), how.arguments.end());
    std::vector<char*> const argv = pointers_to(words);

    pid_ = fork_on_terminal(master_, 25, 80, how.keep_terminal ? &kept_ : nullptr);
    if (pid_ == 0) {
        termios settings{};
        ::tcgetattr(STDIN_FILENO, &settings);
        // Done before execve, so that the program's first byte already passes through the changed
        // output processing.
        settings.c_oflag &= ~how.clear_oflag;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
        if (!how.output_file.empty()) {
            int const fd = ::open(how.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
}

pty_program::~pty_program()
{
    // A child not yet reaped keeps its pid, so the signal cannot reach an unrelated process.
    if (pid_ > 0 && status_ < 0) {
        // The job's program too: it may be stopped, and outlive its launcher.
        if (int const program = find_program(); program > 0 && program != pid_) {
            ::kill(program, SIGKILL);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (kept_ >= 0) {
        ::close(kept_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

int pty_program::find_program() const
{
    // Until execve the forked child still shows the test's own executable, so a caller gets 0
    // until the program really runs.
    if (program_of(pid_) == path_) {
        return pid_;
    }
    for (int const child : children_of(pid_)) {
        if (program_of(child) == path_) {
            return child;
        }
    }
    return 0;
}

int pty_program::program_pid() const
{
    if (pid_ <= 0) {
        return pid_;
    }
    auto const deadline = std::chrono::steady_clock::now() + deadline_after;
    for (;;) {
        if (int const found = find_program(); found != 0) {
            return found;
        }
        if (std::chrono::steady_clock::now() > deadline || status_ >= 0) {
            return 0;
        }
        timespec const pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

bool pty_program::wait_for(std::string_view text, std::size_t from)
{
    auto const deadline = std::chrono::steady_clock::now() + deadline_after;
    // An offset beyond the bytes received so far is clamped to their end. The search comes before
    // each read, so text already received is found even after the terminal has closed.
    while (bytes_.find(text, std::min(from, bytes_.size())) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !read_some(100)) {
            return false;
        }
    }
    return true;
}

bool pty_program::wait_for_size(std::size_t size)
{
    auto const deadline = std::chrono::steady_clock::now() + deadline_after;
    while (bytes_.size() < size) {
        if (std::chrono::steady_clock::now() > deadline || !read_some(100)) {
            return false;
        }
    }
    return true;
}

bool pty_program::type(std::string_view keys)
{
    return master_ >= 0 &&
           ::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

int pty_program::finish()
{
    // The master reports the end only when nobody has the terminal open; the test's own copy would
    // hold the loop below until its deadline.
    if (kept_ >= 0) {
        ::close(kept_);
        kept_ = -1;
    }
    auto const deadline = std::chrono::steady_clock::now() + deadline_after;
    while (!ended_ && std::chrono::steady_clock::now() < deadline) {
        read_some(100);
    }
    // The deadline covers the reading only; reap(true) then blocks until the process itself exits.
    if (!ended_ || pid_ <= 0 || !reap(true)) {
        return -1;
    }
    return status_;
}

int pty_program::wait_end()
{
    auto const deadline = std::chrono::steady_clock::now() + deadline_after;
    while (!reap(false)) {
        if (pid_ <= 0 || std::chrono::steady_clock::now() > deadline) {
            return -1;
        }
        timespec const pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return status_;
}

bool pty_program::reap(bool wait)
{
    // A process can be waited for only once, so later calls answer from the stored status.
    if (status_ >= 0) {
        return true;
    }
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, wait ? 0 : WNOHANG) != pid_) {
        return false;
    }
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // An exit with 3 gives 3; an end by SIGTERM (15) gives 143, with signal_ at 15.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool pty_program::read_some(int timeout_ms)
{
    if (master_ < 0) {
        ended_ = true;
        return false;
    }
    pollfd ready{master_, POLLIN, 0};
    // A time-out and a failed poll both count as still open, so it is the callers' deadlines that
    // end their loops.
    if (::poll(&ready, 1, timeout_ms) <= 0) {
        return true;
    }
    char chunk[65536];
    ssize_t const got = ::read(master_, chunk, sizeof chunk);
    if (got > 0) {
        bytes_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    if (got < 0 && errno == EINTR) {
        return true;
    }
    ended_ = true;  // EIO: no process has the terminal open any more
    return false;
}

}  // namespace testing_support
