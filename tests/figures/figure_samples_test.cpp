// What shows a figure before it is run: each program's --help, which holds
// the program's own screen for the answer 3, and `figures --draw=ROWS`,
// which has every program draw its figure, each under its name. Both are
// compared with what the programs themselves draw for a row count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "figures/figure_table.hpp"
#include "figures/figures_draw.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "support/scratch_dir.hpp"
#include "support/terminal.hpp"

namespace {

using figure_table::asks_rows;
using figures_draw::drawn_by;
using figures_draw::every_figure;
using figures_draw::listed_programs;
using figures_draw::run_with;
using testing_support::listing_program;
using testing_support::program_path;
using testing_support::run_options;
using testing_support::scratch_dir;
using arguments = std::vector<std::string>;

// Bytes as lines of text the way the 80-column screen lays them out: a line
// break after a character in column 80, and the last line ended.
std::string as_screen_lines(std::string const& bytes)
{
    std::string lines;
    int column = 0;
    for (char const c : bytes) {
        lines += c;
        column = c == '\n' ? 0 : column + 1;
        if (column == 80) {
            lines += '\n';
            column = 0;
        }
    }
    return column == 0 ? lines : lines + "\n";
}

// A copy of figures in a directory of its own with two programs beside it:
// number_rhombus draws, number_hourglass fails; the others are missing.
struct figures_beside_stand_ins {
    scratch_dir dir;
    std::string figures = dir.path() + "/figures";
    // How figures' messages begin the quoted name of a program beside it.
    std::string dir_quoted = "'" + dir.path() + "/";

    figures_beside_stand_ins()
    {
        if (!dir.path().empty()) {
            std::filesystem::copy_file(program_path("figures"), figures);
            dir.script("number_rhombus", R"(printf 'drawn for %s\n' "$1")");
            dir.script("number_hourglass", "echo half; exit 3");
        }
    }
};

TEST(HelpSample, IsTheProgramsOwnScreenForTheAnswerThree)
{
    // One row per program the build makes: the screen after the answer 3 (the
    // prompt, the answer, then what the program draws for 3 rows), its fixed
    // figure, or for the list no figure at all; right under the summary.
    for (std::string const& program : testing_support::every_program()) {
        auto const help = run_with(program, {"--help"});
        ASSERT_EQ(help.exit_code, 0) << program;
        EXPECT_EQ(help.err, "") << program;
        std::size_t const summary_end = help.out.find(".\n", help.out.find('\n', 0) + 1);
        ASSERT_NE(summary_end, std::string::npos) << help.out;
        std::string const after_summary = help.out.substr(summary_end + 2);
        if (program == listing_program) {
            EXPECT_TRUE(after_summary.starts_with("\nRun a program by its name")) << help.out;
            continue;
        }
        std::string const sample =
            asks_rows(program) ? "\nIts prompt, answered with 3, and its figure:\n\n" +
                                     as_screen_lines(figure_table::prompt_of(program) + "3\n" +
                                                     drawn_by(program, 3))
                               : "\nIts figure:\n\n" + as_screen_lines(drawn_by(program, 3));
        EXPECT_TRUE(after_summary.starts_with(sample + "\n"))
            << program << ": expected under the summary\n"
            << sample << "\ngot\n"
            << after_summary;
        // The help goes to terminals too: printable ASCII and line feeds only,
        // in lines of at most 80 columns.
        EXPECT_TRUE(std::all_of(help.out.begin(), help.out.end(), [](char c) {
            return c == '\n' || (c >= ' ' && c <= '~');
        })) << program;
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80U) << program << ": [" << line << "]";
        }
    }
}

TEST(FiguresDraw, EveryFigureAsItsProgramDrawsIt)
{
    struct draw_case {
        arguments args;
        int rows;
    };
    std::vector<draw_case> const cases = {
        {{"--draw=3"}, 3}, {{"--draw", "3"}, 3},   {{"--dr=1"}, 1},
        {{"--draw=0"}, 0}, {{"--draw", "-2"}, -2},
    };
    for (auto const& c : cases) {
        std::string const where = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
        auto const result = run_with("figures", c.args, "9\n");
        EXPECT_EQ(result.exit_code, 0) << where << ": " << result.err;
        EXPECT_EQ(result.err, "") << where;
        EXPECT_EQ(result.out, every_figure(c.rows)) << where;
    }
    EXPECT_EQ(run_with("figures", {"--draw=5", "--draw=2"}).out, every_figure(2))
        << "the last --draw counts";
}

TEST(FiguresDraw, UsageErrors)
{
    struct usage_case {
        arguments args;
        std::string what;
    };
    std::vector<usage_case> const cases = {
        {{"--draw"}, "option '--draw' requires an argument"},
        {{"--draw="}, "invalid row count: ''"},
        {{"--draw=x"}, "invalid row count: 'x'"},
        {{"--draw", "--help"}, "invalid row count: '--help'"},
        {{"--draw=32768"}, "row count out of range (-32768 to 32767): '32768'"},
        {{"--draw=3", "4"}, "extra operand '4'"},
        {{"--draw=4", "--", "--draw=1"}, "extra operand '--draw=1'"},
    };
    for (auto const& c : cases) {
        auto const result = run_with("figures", c.args);
        EXPECT_EQ(result.exit_code, 2) << c.args.back();
        EXPECT_EQ(result.out, "") << c.args.back();
        EXPECT_EQ(result.err,
                  "figures: " + c.what + "\nTry 'figures --help' for more information.\n")
            << c.args.back();
    }
    // Only the list takes --draw.
    auto const figure = run_with("number_rhombus", {"--draw=3"});
    EXPECT_EQ(figure.exit_code, 2);
    EXPECT_EQ(figure.err,
              "number_rhombus: unrecognized option '--draw=3'\n"
              "Try 'number_rhombus --help' for more information.\n");
}

TEST(FiguresDraw, ReadsNothing)
{
    // What figures leaves of its standard input, cat reads: all of it.
    std::string const input = "4\nkept\n";
    arguments shell = {"-c", R"("$0" "$@" --draw=1 >/dev/null 2>&1; cat)"};
    for (std::string const& word : testing_support::program_words(listing_program)) {
        shell.push_back(word);
    }
    auto const result = run_with("/bin/sh", shell, input);
    EXPECT_EQ(result.out, input);
}

TEST(FiguresDraw, RunsTheProgramsBesideItsOwnFile)
{
    if (testing_support::programs_emulated()) {
        GTEST_SKIP() << "shell scripts stand in for the programs beside figures, and the shell "
                        "starts figures itself: neither works with another system's programs";
    }
    // Each program is reported and the rest drawn, and the status says that
    // some failed.
    figures_beside_stand_ins const beside;
    ASSERT_FALSE(beside.dir.path().empty());
    auto const result = run_with(beside.figures, {"--draw=7"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(
        result.out.starts_with("number_rhombus\ndrawn for 7\n\n"
                               "number_hourglass\nhalf\n\n"
                               "number_funnel\n\n"
                               "number_pyramid\n\n"))
        << result.out;
    EXPECT_TRUE(result.out.ends_with("\n\nstarred_wedge\n")) << result.out;
    std::string expected_errors =
        "figures: " + beside.dir_quoted + "number_hourglass': exited with status 3\n";
    for (std::string const& program : listed_programs()) {
        if (program != "number_rhombus" && program != "number_hourglass") {
            expected_errors += "figures: " + beside.dir_quoted;
            expected_errors += program;
            expected_errors += "': cannot run: No such file or directory\n";
        }
    }
    EXPECT_EQ(result.err, expected_errors);

    // The build's figures, with a program of that name earlier on PATH and
    // started under another name: it still runs the build's own programs.
    auto const built =
        run_with("/bin/bash", {"-c", R"(PATH="$1:$PATH" exec -a number_rhombus "$0" --draw=2)",
                               program_path("figures"), beside.dir.path()});
    EXPECT_EQ(built.exit_code, 0) << built.err;
    EXPECT_EQ(built.out, every_figure(2));
}

TEST(FiguresDraw, MessagesFollowTheFiguresBeforeThemOnOneFile)
{
    if (testing_support::programs_emulated()) {
        GTEST_SKIP() << "shell scripts stand in for the programs beside figures, and the shell "
                        "starts figures itself: neither works with another system's programs";
    }
    // Standard output and standard error on one pipe (2>&1): each message
    // comes after the figures drawn before it, not before the first block
    // of standard output.
    figures_beside_stand_ins const beside;
    ASSERT_FALSE(beside.dir.path().empty());
    auto const result = run_with("/bin/sh", {"-c", R"(exec "$0" --draw=7 2>&1)", beside.figures});
    EXPECT_EQ(result.exit_code, 1);
    std::string const& dir_quoted = beside.dir_quoted;
    EXPECT_TRUE(result.out.starts_with(
        "number_rhombus\ndrawn for 7\n\nnumber_hourglass\nhalf\nfigures: " + dir_quoted +
        "number_hourglass': exited with status 3\n\nnumber_funnel\nfigures: " + dir_quoted +
        "number_funnel': cannot run: No such file or directory\n\nnumber_pyramid\n"))
        << result.out;

    // A figure program's own message: after its prompt.
    auto const asked =
        run_with("/bin/sh", {"-c", R"(exec "$0" 2>&1)", program_path("number_rhombus")}, "none\n");
    EXPECT_EQ(asked.exit_code, 1);
    EXPECT_TRUE(asked.out.ends_with("number_rhombus: no row count was entered\n")) << asked.out;
    EXPECT_FALSE(asked.out.starts_with("number_rhombus:")) << asked.out;
}

TEST(FiguresDraw, AProgramsOwnMessageFollowsTheFiguresBeforeIt)
{
    // Standard output and standard error on one pipe (2>&1), and beside a
    // copy of figures the build's number_rhombus and, as number_hourglass,
    // another copy of figures, which the operand makes say something on
    // standard error: what figures holds of the figure before it, and the
    // program's name, is out first. Real programs, so that the Windows
    // build is held to it too.
    scratch_dir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string const suffix = std::filesystem::path(program_path("figures")).extension().string();
    std::filesystem::copy_file(program_path("figures"), dir.path() + "/figures" + suffix);
    std::filesystem::copy_file(program_path("number_rhombus"),
                               dir.path() + "/number_rhombus" + suffix);
    std::filesystem::copy_file(program_path("figures"), dir.path() + "/number_hourglass" + suffix);
    // The copy started as the build's programs are: through the emulator
    // that runs them, if there is one.
    std::vector<std::string> words = testing_support::program_words(listing_program);
    words.back() = dir.path() + "/figures" + suffix;
    run_options options;
    options.arguments.assign(words.begin() + 1, words.end());
    options.arguments.emplace_back("--draw=7");
    options.errors_into_output = true;
    options.timeout_seconds = 60;
    auto const result = testing_support::run_program(words.front(), options);
    EXPECT_EQ(result.exit_code, 1);
    std::string const before = "number_rhombus\n" + drawn_by("number_rhombus", 7) + "\n" +
                               "number_hourglass\nnumber_hourglass: ";
    EXPECT_TRUE(result.out.starts_with(before)) << result.out;
    std::size_t const said = result.out.find("extra operand '7'");
    std::size_t const reported = result.out.find("number_hourglass': exited with status 2");
    EXPECT_LT(said, reported) << result.out;
    EXPECT_NE(reported, std::string::npos) << result.out;
}

TEST(FiguresDraw, DrawsEveryFigureWhenStartedWithSigchldIgnored)
{
    if (testing_support::programs_emulated()) {
        GTEST_SKIP() << "the shell starts figures itself, which does not work with another "
                        "system's programs";
    }
    // An ignored SIGCHLD is inherited, and with it the system reaps the
    // programs figures runs before it can wait for them.
    auto const result = run_with(
        "/bin/bash", {"-c", R"(trap '' CHLD; exec "$0" --draw=2)", program_path("figures")});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, every_figure(2));
}

TEST(FiguresDraw, StopsAProgramThatOutlivesItsOutput)
{
    if (testing_support::programs_emulated()) {
        GTEST_SKIP() << "shell scripts stand in for the programs beside figures, and the shell "
                        "starts figures itself: neither works with another system's programs";
    }
    // Its own output closed (head has gone), figures stops the program
    // drawing when it does not end by itself: it ignores SIGPIPE and writes
    // on, or ignores SIGTERM too. figures ignores SIGPIPE as well, so that
    // it sees the failed write.
    struct stop_case {
        std::string ignored;
        std::string stopped_with;
    };
    std::vector<stop_case> const cases = {{"PIPE", "SIGTERM"}, {"PIPE TERM", "SIGKILL"}};
    for (auto const& c : cases) {
        scratch_dir dir;
        ASSERT_FALSE(dir.path().empty());
        std::filesystem::copy_file(program_path("figures"), dir.path() + "/figures");
        dir.script("number_rhombus",
                   "trap '' " + c.ignored + "\nwhile :; do echo drawn 2>/dev/null; done");
        run_options options;
        options.arguments = {
            "-c", R"(trap '' PIPE; "$0" --draw=1 | head -c 20 >/dev/null; exit "${PIPESTATUS[0]}")",
            dir.path() + "/figures"};
        // Well within this: two graces of 2 s.
        options.timeout_seconds = 30;
        auto const result = testing_support::run_program("/bin/bash", options);
        EXPECT_EQ(result.exit_code, 1) << c.ignored;
        EXPECT_EQ(result.err, "figures: write error: Broken pipe\nfigures: '" + dir.path() +
                                  "/number_rhombus': stopped with " + c.stopped_with + "\n")
            << c.ignored;
    }
}

}  // namespace
