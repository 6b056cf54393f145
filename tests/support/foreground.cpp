// foreground [--nonblocking-input] PROGRAM [ARG...]: runs the program as a
// job of its own, in the terminal's foreground, the way a shell with job
// control does, and waits until it has ended (a stop is not an end). Exits
// with the program's status, or 128 + the signal that ended it. With
// --nonblocking-input the program's standard input is the terminal opened
// anew and left non-blocking (an open file of its own, which the shell's
// does not share).
//
// The tests need this to suspend a program: the kernel does not stop a
// process with SIGTSTP while its process group has no parent outside it in
// the same session, which is the case for a job of a shell without job
// control.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool const nonblocking_input = argc > 1 && std::strcmp(argv[1], "--nonblocking-input") == 0;
    if (nonblocking_input) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fputs("usage: foreground [--nonblocking-input] PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    std::signal(SIGTTOU, SIG_IGN);
    pid_t const child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
        std::signal(SIGTTOU, SIG_DFL);
        if (nonblocking_input) {
            char const* const tty = ::ttyname(STDIN_FILENO);
            int const input = tty != nullptr ? ::open(tty, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
            if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) {
                std::perror("standard input");
                ::_exit(127);
            }
            ::close(input);
        }
        ::execv(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    ::setpgid(child, child);
    ::tcsetpgrp(STDIN_FILENO, child);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("waitpid");
            return 2;
        }
    }
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
