// Runs a built program with a given standard input and collects what it
// writes, for the tests that drive the programs through pipes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The file of a built program: <build dir>/bin/<program>, with the suffix
// of the system the programs were built for (".exe" for Windows); or in the
// directory FIGURES_BIN_DIR names in the environment.
std::string program_path(std::string_view program);

// The words that start a program: those of the emulator that runs the
// programs when they were built for another system (wine, for Windows), then
// the program's file. `program` is a built program's name, or an absolute
// path, which is started as it is.
std::vector<std::string> program_words(std::string_view program);

// The strings as an exec call takes them (argv, envp): pointers into
// `strings`, which must outlive them, ended by a null pointer.
std::vector<char*> pointers_to(std::vector<std::string>& strings);

// The programs are run through an emulator: what a test learns of a running
// program from the system (its system calls, its terminal's settings) is
// then the emulator's.
bool programs_emulated();

struct run_result {
    std::string out;     // standard output (empty when a sink took it)
    std::string err;     // standard error
    int exit_code = -1;  // exit status, or -1 when a signal ended the program
    int signal = 0;      // the signal that ended it, or 0
};

struct run_options {
    // The program's arguments (argv[1] on).
    std::vector<std::string> arguments;
    // argv[0], when set; otherwise the program's path.
    std::optional<std::string> name;
    // Start the program with no argv at all (argc = 0), whatever the two
    // above say. (Linux since 5.18 hands such a program an argv[0] of "".)
    bool no_argv = false;
    // Standard input: this text through a pipe (closed after it) ...
    std::string input;
    // ... or, when set, this file instead (e.g. "/dev/null").
    std::string input_file;
    // Standard output to this file instead of a pipe (e.g. "/dev/full").
    std::string output_file;
    // Standard input is left non-blocking, and its text comes only after
    // this many milliseconds.
    bool nonblocking_input = false;
    int input_delay_ms = 0;
    // Close standard input or output instead.
    bool close_input = false;
    bool close_output = false;
    // Standard error into standard output, wherever that goes (2>&1): what
    // the program writes on it is in `out`, in the order written.
    bool errors_into_output = false;
    // When set, standard output is handed here piece by piece and not kept.
    std::function<void(std::string_view)> sink;
    // Give up (SIGKILL) after this many seconds.
    int timeout_seconds = 120;
};

// `program` is a name in the build's bin/ directory, or an absolute path.
// Under an emulator, a run that ends with status 1 having written nothing
// on either output is run once more (process.cpp says why).
run_result run_program(std::string_view program, run_options const& options);

// The common case: the given text as standard input, output collected.
run_result run_program(std::string_view program, std::string const& input);

}  // namespace testing_support
