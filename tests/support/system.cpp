/*
 * Looks into other processes through /proc on Linux, and makes pipes, unnamed files and
 * pseudo-terminals. in_read, in_write, write_size and in_wait rest on in_call, which parses the
 * process's syscall entry; an answer is a snapshot and may be out of date when the caller acts on
 * it. The other branch gives fixed "unknown" answers to the same questions. fork_on_terminal
 * builds on open_terminal and, like fork, returns in both processes.
 */
#include "support/system.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/syscall.h>
#endif

namespace testing_support {

namespace {

// A file that cannot be opened gives an empty string, which the parsers below turn into their
// "unknown" answers.
[[maybe_unused]] std::string read_whole(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

[[maybe_unused]] std::string proc(int pid, std::string const& what)
{
    return "/proc/" + std::to_string(pid) + "/" + what;
}

#ifdef __linux__
// The system call's number and its arguments, the first one the descriptor,
// in hexadecimal; "running" or nothing when it is in none.
bool in_call(int pid, long number, int fd)
{
    std::istringstream call(read_whole(proc(pid, "syscall")));
    std::string called;
    std::string descriptor;
    call >> called >> descriptor;
    if (called.empty() || called.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // A negative fd accepts any first argument; otherwise "0x3" is read past its prefix and
    // matches descriptor 3.
    return std::strtol(called.c_str(), nullptr, 10) == number &&
           (fd < 0 || (descriptor.starts_with("0x") &&
                       std::strtol(descriptor.c_str() + 2, nullptr, 16) == fd));
}
#endif

}  // namespace

#ifdef __linux__

bool sees_into_processes() { return true; }

char process_state(int pid)
{
    std::string const stat = read_whole(proc(pid, "stat"));
    // The program's name stands in parentheses before the state and may itself contain ") ", so
    // the search runs from the end: "12 (a) b) S 1" gives S.
    auto const state = stat.rfind(") ");
    return state == std::string::npos ? '\0' : stat[state + 2];
}

long long bytes_written(int pid)
{
    std::string const io = read_whole(proc(pid, "io"));
    auto const at = io.find("wchar: ");
    // The 7 skips "wchar: " to reach the digits. The counter covers bytes passed to write calls,
    // terminal output included.
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

std::vector<int> children_of(int pid)
{
    // This entry lists the children of the main thread; those forked by other threads stand under
    // their own task entries.
    std::istringstream pids(read_whole(proc(pid, "task/" + std::to_string(pid) + "/children")));
    std::vector<int> children;
    for (int child = 0; pids >> child;) {
        children.push_back(child);
    }
    return children;
}

std::string program_of(int pid)
{
    std::error_code error;
    // The link holds the resolved path, so a path compared with it must be free of symbolic links.
    auto const exe = std::filesystem::read_symlink(proc(pid, "exe"), error);
    return error ? std::string() : exe.string();
}

bool in_read(int pid, int fd) { return in_call(pid, SYS_read, fd); }

bool in_write(int pid, int fd) { return in_call(pid, SYS_write, fd); }

long long write_size(int pid, int fd)
{
    if (!in_call(pid, SYS_write, fd)) {
        return -1;
    }
    std::istringstream call(read_whole(proc(pid, "syscall")));
    std::string number;
    std::string descriptor;
    std::string buffer;
    std::string size;
    // The size is the third argument, after descriptor and buffer: "0x1000" gives 4096.
    call >> number >> descriptor >> buffer >> size;
    return size.starts_with("0x") ? std::strtoll(size.c_str() + 2, nullptr, 16) : -1;
}

bool in_wait(int pid)
{
    // Some architectures lack poll and select as system calls, hence the guards. The first
    // argument of these calls is not a descriptor, so in_call is given -1.
    for (long const number : {
#ifdef SYS_poll
             static_cast<long>(SYS_poll),
#endif
#ifdef SYS_select
             static_cast<long>(SYS_select),
#endif
             static_cast<long>(SYS_ppoll), static_cast<long>(SYS_pselect6)}) {
        if (in_call(pid, number, -1)) {
            return true;
        }
    }
    return false;
}

// With no close-on-exec flag the descriptor survives exec, and a started program can inherit it.
int memory_file_descriptor() { return ::memfd_create("test", 0); }

bool close_on_exec_pipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

#else

bool sees_into_processes() { return false; }
char process_state(int /*pid*/) { return '\0'; }
long long bytes_written(int /*pid*/) { return -1; }
std::vector<int> children_of(int /*pid*/) { return {}; }
std::string program_of(int /*pid*/) { return {}; }
bool in_read(int /*pid*/, int /*fd*/) { return false; }
bool in_write(int /*pid*/, int /*fd*/) { return false; }
long long write_size(int /*pid*/, int /*fd*/) { return -1; }
bool in_wait(int /*pid*/) { return false; }

int memory_file_descriptor()
{
    // An unlinked temporary file: unnamed, if on disk.
    std::string path = (std::filesystem::temp_directory_path() / "figures-test-XXXXXX").string();
    int const fd = ::mkstemp(path.data());
    if (fd >= 0) {
        ::unlink(path.c_str());
    }
    return fd;
}

bool close_on_exec_pipe(int fds[2])
{
    if (::pipe(fds) != 0) {
        return false;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

#endif

std::string stty_on(std::string const& tty, std::string const& arguments)
{
    // stty works on its standard input in every implementation; the option
    // that names a device differs (-F, -f).
    return "stty " + arguments + " < " + tty;
}

bool open_terminal(int& master, int& slave, int rows, int columns)
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        return false;
    }
    // The slave can be opened only after grantpt and unlockpt. ptsname may return a static buffer,
    // so the name is used at once.
    char const* const name =
        ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        ::close(master);
        // Reset, so that a caller who closes any master that is not negative does not close this
        // number again.
        master = -1;
        return false;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(slave, TIOCSWINSZ, &size);
    return true;
}

int fork_on_terminal(int& master, int rows, int columns, int* kept)
{
    int slave = -1;
    if (!open_terminal(master, slave, rows, columns)) {
        return -1;
    }
    pid_t const child = ::fork();
    if (child != 0) {
        // The parent must drop its slave for the master to see the end once the child is gone; a
        // kept one holds the terminal open until the caller closes it. When fork fails the slave
        // is closed too, but the master stays with the caller.
        if (kept != nullptr && child > 0) {
            *kept = slave;
        } else {
            ::close(slave);
        }
        return child;
    }
    if (kept != nullptr) {
        *kept = -1;
    }
    ::close(master);
    // A new session, whose controlling terminal the terminal becomes.
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int const fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        ::dup2(slave, fd);
    }
    // A slave that is itself 0, 1 or 2 now serves as a standard descriptor and must stay open.
    if (slave > STDERR_FILENO) {
        ::close(slave);
    }
    return 0;
}

}  // namespace testing_support
