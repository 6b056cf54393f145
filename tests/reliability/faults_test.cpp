// Faults around the programs, each run against every program: standard output that
// is full or closed, standard input that is closed, empty, a directory or a
// file with no number in it. Every run must end (the helper kills a program
// that does not within its time limit, and the test then fails), with the
// status and the one line on standard error that the fault calls for.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "figures/figure_table.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"

namespace {

using figure_table::count;
using figure_table::figure;
using testing_support::run_options;
using testing_support::run_program;

// A row count whose figure is far larger than the console's 64 KiB buffer,
// so that the write fails in the middle of the drawing, not at the end.
count large_count(figure const& f) { return f.supported_to < 32767 ? f.supported_to + 1 : 32767; }

std::string program_line(figure const& f, std::string const& message)
{
    return std::string(f.program) + ": " + message + "\n";
}

TEST(ReliabilityFaults, FailedWritesStopTheDrawingWithStatusOne)
{
    // Standard output a full device, or closed: at 4 rows the write at the
    // end fails, at a large count one in the middle of the drawing.
    struct output_case {
        char const* output_file;
        bool close_output;
        char const* message;
    };
    output_case const cases[] = {
        {"/dev/full", false, "write error: No space left on device"},
        {"", true, "write error: Bad file descriptor"},
    };
    for (auto const& c : cases) {
        for (auto const& f : figure_table::figures()) {
            for (count const n : {count{4}, large_count(f)}) {
                run_options options;
                options.input = std::to_string(n) + "\n";
                options.output_file = c.output_file;
                options.close_output = c.close_output;
                options.timeout_seconds = 60;
                auto const result = run_program(f.program, options);
                EXPECT_EQ(result.exit_code, 1) << f.program << " " << n << " " << c.message;
                EXPECT_EQ(result.err, program_line(f, c.message)) << f.program << " " << n;
            }
        }
    }
}

TEST(ReliabilityFaults, ANonBlockingStandardInputIsWaitedFor)
{
    // Whoever started the program left standard input non-blocking, and the
    // answer comes late: the read waits for it, and so does the key wait.
    run_options options;
    options.nonblocking_input = true;
    options.input_delay_ms = 300;
    options.input = "2\n";
    auto const result = testing_support::run_program("number_pyramid", options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, figure_table::prompt_of("number_pyramid") + std::string(39, ' ') + "1\n" +
                              std::string(36, ' ') + "2  1  2\n");
}

TEST(ReliabilityFaults, StandardInputWithNoNumberEndsWithStatusOne)
{
    // The prompt, nothing else; the key wait meets the end of input at once.
    // The program that asks nothing draws its figure all the same.
    testing_support::scratch_dir const dir;
    ASSERT_FALSE(dir.path().empty());
    std::string const no_number = dir.path() + "/no_number";
    std::ofstream(no_number) << "no number here\n\n  - 5\n";
    std::string const only_spaces = dir.path() + "/only_spaces";
    std::ofstream(only_spaces) << std::string(100'000, ' ') << "\n\t\n";

    struct input_case {
        char const* name;
        run_options options;
    };
    std::vector<input_case> cases(5);
    cases[0] = {"closed", {}};
    cases[0].options.close_input = true;
    cases[1] = {"/dev/null", {}};
    cases[1].options.input_file = "/dev/null";
    cases[2] = {"a directory", {}};
    cases[2].options.input_file = "/";
    cases[3] = {"a file with words", {}};
    cases[3].options.input_file = no_number;
    cases[4] = {"a file of white space", {}};
    cases[4].options.input_file = only_spaces;

    for (auto& c : cases) {
        c.options.timeout_seconds = 60;
        for (auto const& f : figure_table::figures()) {
            auto const result = run_program(f.program, c.options);
            std::string const where = std::string(f.program) + ", input " + c.name;
            if (f.prompt) {
                EXPECT_EQ(result.exit_code, 1) << where;
                EXPECT_EQ(result.err, program_line(f, "no row count was entered")) << where;
                EXPECT_EQ(result.out, *f.prompt) << where;
            } else {
                EXPECT_EQ(result.exit_code, 0) << where;
                EXPECT_EQ(result.err, "") << where;
                EXPECT_EQ(static_cast<count>(result.out.size()), f.bytes(0)) << where;
            }
        }
    }
}

}  // namespace
