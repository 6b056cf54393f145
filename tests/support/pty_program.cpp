#include "support/pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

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
    std::vector<char*> const envp = pointers_to(entries);
    std::vector<std::string> words = {program_path(program)};
    words.insert(words.end(), how.arguments.begin(), how.arguments.end());
    std::vector<char*> const argv = pointers_to(words);

    pid_ = fork_on_terminal(master_, 25, 80);
    if (pid_ == 0) {
        termios settings{};
        ::tcgetattr(STDIN_FILENO, &settings);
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
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

bool pty_program::wait_for(std::string_view text, std::size_t from)
{
    auto const deadline = std::chrono::steady_clock::now() + deadline_after;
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
    auto const deadline = std::chrono::steady_clock::now() + deadline_after;
    while (!ended_ && std::chrono::steady_clock::now() < deadline) {
        read_some(100);
    }
    if (!ended_ || pid_ <= 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

bool pty_program::read_some(int timeout_ms)
{
    if (master_ < 0) {
        ended_ = true;
        return false;
    }
    pollfd ready{master_, POLLIN, 0};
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
