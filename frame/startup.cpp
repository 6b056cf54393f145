// Built into every program, with the program's name as FIGURES_PROGRAM: hands
// the frame that name and the command line before main runs, so that a
// figure's main stays one call that takes no arguments.
//
// The C library runs the functions listed in the .init_array section before
// main, and glibc passes each of them main's arguments (argc, argv, envp).
// This file is one of each program's own sources, not a member of the frame
// library, so the linker always keeps it although nothing refers to it.
#include "frame/command_line.hpp"

#ifndef FIGURES_PROGRAM
#error "FIGURES_PROGRAM must name the program this file is built into"
#endif

namespace {

void take_command_line(int argc, char** argv, char** /*environment*/)
{
    frame::detail::take_command_line(FIGURES_PROGRAM, argc, argv);
}

[[gnu::used, gnu::section(".init_array")]] void (*const at_start)(int, char**,
                                                                  char**) = take_command_line;

}  // namespace
