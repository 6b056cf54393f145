// What the tests need from the system beyond POSIX, in one place. On Linux
// these look into /proc, make pipes with pipe2 and in-memory files with
// memfd_create, and open pseudo-terminals through <pty.h>; elsewhere the
// pipes, files and pseudo-terminals come from POSIX calls, and the looks
// into another process answer "unknown" (sees_into_processes() is false),
// so that the tests that need them can be skipped there.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Another process can be seen into (Linux's /proc).
bool sees_into_processes();

// The process's state letter (R, S, T, Z ...), or 0 once it is gone or
// where it cannot be seen.
char process_state(int pid);
// How many bytes the process has written so far; -1 where it cannot be seen.
long long bytes_written(int pid);
// The process's children.
std::vector<int> children_of(int pid);
// The path of the program the process runs; empty where it cannot be seen.
std::string program_of(int pid);

// The process is blocked in a read of descriptor `fd` (of any when it is
// negative), in a write, or in a wait for a descriptor (poll, ppoll, select,
// pselect): a key wait, a write the terminal holds back, the wait for the
// rest of a key's sequence.
bool in_read(int pid, int fd = -1);
bool in_write(int pid, int fd = -1);
bool in_wait(int pid);
// The size of the write to descriptor `fd` the process is blocked in (how
// many bytes it asked to write), or -1 when it is in none.
long long write_size(int pid, int fd);

// The shell command that runs stty with `arguments` on the terminal device
// `tty` (not the one the command runs on).
std::string stty_on(std::string const& tty, std::string const& arguments);

// A file that lives in memory (or is at least unnamed), open for reading and
// writing; -1 when none can be made.
int memory_file_descriptor();

// A pipe whose ends are closed on exec; false when none can be made.
bool close_on_exec_pipe(int fds[2]);

// A new pseudo-terminal of the given size: its master side and the terminal
// itself (the slave side), neither the caller's controlling terminal; false
// when none can be opened.
bool open_terminal(int& master, int& slave, int rows, int columns);

// Starts a child on a new pseudo-terminal of the given size, which is its
// controlling terminal and its standard input, output and error: returns
// the child's pid in the parent (with the master side in `master`), 0 in
// the child, and -1 when it fails. With `kept`, the parent keeps the
// terminal open there: the open file the child's standard descriptors
// share, as a shell's and its job's do (-1 in the child).
int fork_on_terminal(int& master, int rows, int columns, int* kept = nullptr);

}  // namespace testing_support
