// foreground PROGRAM [ARG...]: runs the program as a job of its own, in the
// terminal's foreground, the way a shell with job control does, and waits
// until it has ended (a stop is not an end). Exits with the program's
// status, or 128 + the signal that ended it.
//
// The tests need this to suspend a program: the kernel does not stop a
// process with SIGTSTP while its process group has no parent outside it in
// the same session, which is the case for a job of a shell without job
// control.
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: foreground PROGRAM [ARG...]\n", stderr);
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
