// The command line of every program: --help and --version, the row count as
// an operand (the figure alone, exactly as the piped run draws it after its
// prompt), the usage errors, hostile names and operands in the messages, the
// list that `figures` writes against the catalogue.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_table.hpp"
#include "frame/catalogue.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "support/scratch_dir.hpp"
#include "support/terminal.hpp"

namespace {

using figure_table::asks_rows;
using figure_table::prompt_of;
using testing_support::every_program;
using testing_support::listing_program;
using testing_support::program_path;
using testing_support::run_options;
using testing_support::run_result;
using arguments = std::vector<std::string>;

run_result run_with(std::string const& program, arguments const& args, std::string input = "",
                    std::string output_file = "")
{
    run_options options;
    options.arguments = args;
    options.input = std::move(input);
    options.output_file = std::move(output_file);
    options.timeout_seconds = 60;
    return testing_support::run_program(program, options);
}

std::string usage_error(std::string const& program, std::string const& what)
{
    return program + ": " + what + "\nTry '" + program + " --help' for more information.\n";
}

struct listed {
    std::string name;
    std::string summary;
    std::size_t columns;  // the width of the whole line
};

// What `figures` lists: a name, blanks, the summary, one program a line.
std::vector<listed> listing()
{
    auto const result = run_with("figures", {});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    std::vector<listed> programs;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::size_t const name_end = line.find(' ');
        std::size_t const summary_at = line.find_first_not_of(' ', name_end);
        EXPECT_NE(summary_at, std::string::npos) << "no summary in [" << line << "]";
        if (summary_at != std::string::npos) {
            programs.push_back({line.substr(0, name_end), line.substr(summary_at), line.size()});
        }
    }
    return programs;
}

std::string summary_in(std::vector<listed> const& list, std::string const& program)
{
    for (auto const& p : list) {
        if (p.name == program) {
            return p.summary;
        }
    }
    return "";
}

TEST(CommandLine, HelpAndVersionForEveryProgram)
{
    // Options may be abbreviated, stand after an operand, and end the run
    // before a later bad option is seen.
    struct option_case {
        arguments args;
        bool help;
    };
    std::vector<option_case> const cases = {
        {{"--help"}, true},           {{"--h"}, true},
        {{"7", "--help"}, true},      {{"--help", "--bogus"}, true},
        {{"--version"}, false},       {{"--vers"}, false},
        {{"--version", "-x"}, false},
    };
    auto const list = listing();
    for (auto const& program : every_program()) {
        bool const figure = program != listing_program;
        std::string const summary = summary_in(list, program);
        EXPECT_EQ(summary.empty(), !figure) << program;
        for (auto const& c : cases) {
            std::string const where = program + " " + c.args.front();
            auto const result = run_with(program, c.args, "4\n");
            EXPECT_EQ(result.exit_code, 0) << where;
            EXPECT_EQ(result.err, "") << where;
            if (!c.help) {
                EXPECT_EQ(result.out, program + " (" FIGURES_PACKAGE ") " FIGURES_VERSION "\n")
                    << where;
                continue;
            }
            std::string const usage = "Usage: " + program +
                                      (asks_rows(program) ? " [ROWS]\n"
                                       : figure           ? "\n"
                                                          : " [--draw=ROWS]\n");
            EXPECT_TRUE(result.out.starts_with(usage)) << where << "\n" << result.out;
            std::string const what =
                figure ? "\nDraw " + summary + ".\n" : "\nList the figure programs";
            EXPECT_NE(result.out.find(what), std::string::npos) << where << "\n" << result.out;
            for (std::string const& part : std::vector<std::string>{
                     "\n      --help ", "\n      --version ", "\nExit status:\n",
                     "\n 2  the command line was wrong\n", "man " + program + "\n"}) {
                EXPECT_NE(result.out.find(part), std::string::npos)
                    << where << " lacks [" << part << "]\n"
                    << result.out;
            }
        }
    }
}

TEST(CommandLine, HelpTellsOfControlCodesOnlyWhereTheFigureWritesThem)
{
    // Through a pipe a figure's character codes are raw bytes. Drawn for 256
    // rows (or as many as it supports), a figure whose codes count on from a
    // letter has passed every code; --help speaks of control codes exactly
    // where the figure wrote one.
    for (auto const& f : figure_table::figures()) {
        if (!f.prompt) {
            continue;
        }
        std::string const program(f.program);
        std::string const rows = std::to_string(std::min<long long>(256, f.supported_to));
        std::string const figure = run_with(program, {rows}).out;
        bool const controls = std::any_of(figure.begin(), figure.end(), [](char c) {
            auto const code = static_cast<unsigned char>(c);
            return (code < 32 && code != '\n') || (code >= 127 && code < 160);
        });
        std::string const help = run_with(program, {"--help"}).out;
        EXPECT_EQ(help.find("control codes") != std::string::npos, controls)
            << program << (controls ? " writes control codes" : " writes none") << "\n"
            << help;
        EXPECT_NE(help.find("are written as raw bytes"), std::string::npos) << program;
    }
}

TEST(CommandLine, UnwritableOutputIsAWriteErrorWithStatusOne)
{
    // --help, --version and the list, to a full device or a closed output.
    struct output_case {
        char const* output_file;
        bool close_output;
        char const* reason;
    };
    for (auto const& o : {output_case{"/dev/full", false, "No space left on device"},
                          output_case{"", true, "Bad file descriptor"}}) {
        for (auto const& program : every_program()) {
            for (arguments const& args :
                 {arguments{"--help"}, arguments{"--version"}, arguments{}}) {
                if (!args.empty() || program == listing_program) {
                    run_options options;
                    options.arguments = args;
                    options.output_file = o.output_file;
                    options.close_output = o.close_output;
                    auto const result = testing_support::run_program(program, options);
                    std::string const where = program + " " + (args.empty() ? "" : args[0]);
                    EXPECT_EQ(result.exit_code, 1) << where << ", " << o.reason;
                    EXPECT_EQ(result.err, program + ": write error: " + o.reason + "\n") << where;
                }
            }
        }
    }
}

TEST(CommandLine, RowsDrawTheFigureOfThePipedRun)
{
    // The piped run writes the prompt, then the figure; given as an operand,
    // the row count draws the figure alone, and the input ("9") is not read.
    for (auto const& f : figure_table::figures()) {
        if (!f.prompt) {
            continue;
        }
        std::string const program(f.program);
        for (int const n : {1, 4, 15, 40}) {
            std::string const where = program + " " + std::to_string(n);
            auto const piped = run_with(program, {}, std::to_string(n) + "\n");
            ASSERT_EQ(piped.exit_code, 0) << where;
            ASSERT_TRUE(piped.out.starts_with(*f.prompt)) << where;
            auto const given = run_with(program, {std::to_string(n)}, "9\n");
            EXPECT_EQ(given.exit_code, 0) << where;
            EXPECT_EQ(given.err, "") << where;
            EXPECT_EQ(given.out, piped.out.substr(f.prompt->size())) << where;
            EXPECT_EQ(static_cast<figure_table::count>(given.out.size()), f.bytes(n)) << where;
        }
    }
}

TEST(CommandLine, RowCountOperands)
{
    // Each operand draws what its typed answer draws. The binary wedge writes
    // its heading for every count, so a count of 0 or less shows too.
    struct operand_case {
        arguments args;
        std::string answer;
    };
    std::vector<operand_case> const cases = {
        {{"0"}, "0"},           {{"-0"}, "0"},        {{"-3"}, "-3"},     {{"+6"}, "6"},
        {{"007"}, "7"},         {{"--", "-3"}, "-3"}, {{"--", "5"}, "5"}, {{"5", "--"}, "5"},
        {{"-32768"}, "-32768"}, {{"-1"}, "-1"},
    };
    for (char const* const program : {"number_pyramid", "binary_wedge"}) {
        std::string const prompt = prompt_of(program);
        for (auto const& c : cases) {
            std::string const where = std::string(program) + " " + c.args.back();
            auto const piped = run_with(program, {}, c.answer + "\n");
            auto const given = run_with(program, c.args);
            EXPECT_EQ(given.exit_code, 0) << where;
            EXPECT_EQ(given.err, "") << where;
            EXPECT_EQ(given.out, piped.out.substr(prompt.size())) << where;
        }
    }
    // The largest count is taken: its figure (a gigabyte) starts, and the
    // full device stops it.
    auto const largest = run_with("binary_wedge", {"32767"}, "", "/dev/full");
    EXPECT_EQ(largest.exit_code, 1);
    EXPECT_EQ(largest.err, "binary_wedge: write error: No space left on device\n");
}

TEST(CommandLine, UsageErrorsEndWithStatusTwo)
{
    struct usage_case {
        std::string program;
        arguments args;
        std::string what;
    };
    std::vector<usage_case> cases = {
        {"number_rhombus", {"3", "4"}, "extra operand '4'"},
        {"number_rhombus", {"abc"}, "invalid row count: 'abc'"},
        {"number_rhombus", {""}, "invalid row count: ''"},
        {"number_rhombus", {"5x"}, "invalid row count: '5x'"},
        {"number_rhombus", {" 5"}, "invalid row count: ' 5'"},
        {"number_rhombus", {"-"}, "invalid row count: '-'"},
        {"number_rhombus", {"+"}, "invalid row count: '+'"},
        {"number_rhombus", {"+-5"}, "invalid row count: '+-5'"},
        {"number_rhombus", {"4.0"}, "invalid row count: '4.0'"},
        {"number_rhombus", {"99999999999999999999x"}, "invalid row count: '99999999999999999999x'"},
        {"number_rhombus", {"a'b\n\x01"}, R"(invalid row count: 'a\'b\n\001')"},
        {"number_rhombus", {"--", "--help"}, "invalid row count: '--help'"},
        {"number_rhombus", {"32768"}, "row count out of range (-32768 to 32767): '32768'"},
        {"number_rhombus", {"-32769"}, "row count out of range (-32768 to 32767): '-32769'"},
        {"number_rhombus",
         {"99999999999999999999"},
         "row count out of range (-32768 to 32767): '99999999999999999999'"},
        {"number_rhombus", {"5", "--bogus"}, "unrecognized option '--bogus'"},
        {"number_rhombus", {"--versions"}, "unrecognized option '--versions'"},
        {"number_rhombus", {"--help=1"}, "option '--help' doesn't allow an argument"},
        {"number_rhombus", {"--vers=x"}, "option '--version' doesn't allow an argument"},
        {"number_rhombus", {"-h"}, "invalid option -- 'h'"},
        {"number_rhombus", {"-x5"}, "invalid option -- 'x'"},
        // The option character whole: a UTF-8 character, or one byte.
        {"number_rhombus", {"-\xc2\x9b"}, R"(invalid option -- '\302\233')"},
        {"number_rhombus", {"-éx"}, "invalid option -- 'é'"},
        {"number_rhombus",
         {"\xc2\x9b"
          "31m"},
         R"(invalid row count: '\302\23331m')"},
        {"starred_wedge", {"5"}, "extra operand '5'"},
        {"starred_wedge", {"--", "-3"}, "extra operand '-3'"},
        {"starred_wedge", {"0"}, "extra operand '0'"},
        {"figures", {"5"}, "extra operand '5'"},
        {"figures", {"number_rhombus"}, "extra operand 'number_rhombus'"},
    };
    // Bytes that are no UTF-8 character, shown one by one. A Windows command
    // line is UTF-16 and cannot carry them: under wine they arrive as U+FFFD.
    if (!testing_support::programs_emulated()) {
        cases.push_back({"number_rhombus", {"-\xe2\x82"}, R"(invalid option -- '\342')"});
        cases.push_back({"number_rhombus", {"--\x9b\xff"}, R"(unrecognized option '--\233\377')"});
    }
    // An unknown option, in every program.
    for (auto const& program : every_program()) {
        cases.push_back({program, {"-x"}, "invalid option -- 'x'"});
        cases.push_back({program, {"--bogus"}, "unrecognized option '--bogus'"});
    }
    for (auto const& c : cases) {
        std::string const where = c.program + " [" + c.args.back() + "]";
        auto const result = run_with(c.program, c.args, "4\n");
        EXPECT_EQ(result.exit_code, 2) << where;
        EXPECT_EQ(result.out, "") << where;
        EXPECT_EQ(result.err, usage_error(c.program, c.what)) << where;
    }
}

TEST(CommandLine, OnlyTheInteractiveRunReadsStandardInput)
{
    // After the program, cat reads what is left of standard input: all of
    // it, unless the program took some.
    std::string const input = "4\nkept\n";
    arguments const pyramid = testing_support::program_words("number_pyramid");
    for (arguments const& args : {arguments{"3"}, arguments{"--help"}, arguments{"--version"},
                                  arguments{"-x"}, arguments{"3", "4"}}) {
        arguments shell = {"-c", R"("$0" "$@" >/dev/null 2>&1; cat)"};
        shell.insert(shell.end(), pyramid.begin(), pyramid.end());
        shell.insert(shell.end(), args.begin(), args.end());
        auto const result = run_with("/bin/sh", shell, input);
        EXPECT_EQ(result.out, input) << args.front();
    }
    // Without arguments the program reads the row count as before.
    arguments shell = {"-c", R"("$0" "$@" >/dev/null 2>&1; cat)"};
    shell.insert(shell.end(), pyramid.begin(), pyramid.end());
    auto const result = run_with("/bin/sh", shell, input);
    EXPECT_EQ(result.out, "");
}

// The text with every byte outside printable ASCII as \xNN, for a test's
// report, which may go to a terminal.
std::string visible(std::string_view text)
{
    std::string shown;
    for (char const c : text) {
        auto const byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            constexpr char const* hex = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[byte >> 4U];
            shown += hex[byte & 15U];
        }
    }
    return shown;
}

// What in `text` a terminal could take for anything but characters to show,
// or "" when nothing: the text must be valid UTF-8 (so no byte from 0x80 to
// 0x9F stands alone), and hold no Esc nor any other C0 control but the line
// feed, no DEL, and no C1 control as a character (C2 80 to C2 9F). The
// decoding is iconv's, not the frame's.
std::string terminal_offence(std::string_view text)
{
    iconv_t const to_utf32 = ::iconv_open("UTF-32LE", "UTF-8");
    if (to_utf32 == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        return "iconv cannot decode UTF-8";
    }
    std::string in(text);
    std::vector<char32_t> codes(in.size() + 1);
    char* from = in.data();
    std::size_t from_left = in.size();
    auto* to = reinterpret_cast<char*>(codes.data());
    std::size_t to_left = codes.size() * sizeof(char32_t);
    std::size_t const converted = ::iconv(to_utf32, &from, &from_left, &to, &to_left);
    ::iconv_close(to_utf32);
    if (converted == static_cast<std::size_t>(-1)) {
        return "not valid UTF-8 from byte " + std::to_string(in.size() - from_left);
    }
    codes.resize(codes.size() - to_left / sizeof(char32_t));
    for (char32_t const code : codes) {
        if ((code < 0x20 && code != '\n') || (code >= 0x7F && code < 0xA0)) {
            return "the control character " + std::to_string(code);
        }
    }
    return "";
}

TEST(CommandLine, HostileNamesAndOperandsCannotDriveTheTerminal)
{
    if (testing_support::programs_emulated()) {
        // The names are given through links and exec's argv[0], which an
        // emulator's own start-up does not hand on as they are.
        GTEST_SKIP() << "the programs run under an emulator";
    }
    // The program started under each name, through a symbolic link of that
    // name and through an exec with argv[0] set to it; an empty name and no
    // argv at all (argc = 0) only through the exec. `shown` is the name as
    // the messages show it; "" for the name the program was built under.
    struct name_case {
        std::optional<std::string> name;
        std::string shown;
    };
    std::vector<name_case> const names = {
        {"x\x1b]2;PWNED\x07\x1b[41m", R"(x\033]2;PWNED\007\033[41m)"},
        {"\xc2\x9b"
         "31m\xc2\x9d",
         R"(\302\23331m\302\235)"},
        {"\x9b"
         "31m\x1b[2J",
         R"(\23331m\033[2J)"},
        {"a\nb\tc\x7f\x01", R"(a\nb\tc\177\001)"},
        {"\xff\xe2\x82", R"(\377\342\202)"},
        {"Привет", "Привет"},
        {"", ""},
        {std::nullopt, ""},
    };
    // Each run: the program, its arguments, its input and where its output
    // goes; every message and --help show the name, and the usage errors an
    // operand too.
    struct run_case {
        std::string program;
        arguments args;
        std::string input;
        std::string output_file;
    };
    std::vector<run_case> const runs = {
        {"star_rhombus", {"--bogus\x1b[2J"}, "", ""},
        {"star_rhombus", {"-\xc2\x9b"}, "", ""},
        {"star_rhombus", {"-\x9b"}, "", ""},
        {"star_rhombus", {"-\x1b[41m"}, "", ""},
        {"star_rhombus",
         {"\xc2\x9b"
          "31m"},
         "",
         ""},
        {"star_rhombus", {"\x1b]2;PWNED\x07"}, "", ""},
        {"star_rhombus", {"3", "\xff\x1b\x7f\xe2\x82\xc2\x80"}, "", ""},
        {"star_rhombus", {"--help"}, "", ""},
        {"star_rhombus", {"--help"}, "", "/dev/full"},
        {"star_rhombus", {"3"}, "", "/dev/full"},
        {"star_rhombus", {}, "no number\n", ""},
        {"starred_wedge", {"\x1b[41m"}, "", ""},
        {"starred_wedge", {}, "", "/dev/full"},
        {"figures", {"\xc2\x9b"}, "", ""},
        {"figures", {"--help"}, "", ""},
        {"figures", {}, "", "/dev/full"},
    };
    testing_support::scratch_dir const links_dir;
    ASSERT_FALSE(links_dir.path().empty());
    std::filesystem::path const links = links_dir.path();
    for (auto const& n : names) {
        for (bool const through_link : {true, false}) {
            if (through_link && (!n.name || n.name->empty())) {
                continue;
            }
            for (auto const& r : runs) {
                if (!n.name && !r.args.empty()) {
                    continue;  // without argv there are no arguments either
                }
                std::string const shown = n.shown.empty() ? r.program : n.shown;
                std::string const where =
                    visible(shown) + (through_link ? " (a link to " : " (argv[0] of ") + r.program +
                    ") " + visible(r.args.empty() ? "" : r.args.back());
                run_options options;
                options.arguments = r.args;
                options.input = r.input;
                options.output_file = r.output_file;
                options.timeout_seconds = 60;
                std::string path = program_path(r.program);
                if (through_link) {
                    std::filesystem::path const link = links / (r.program + "-" + *n.name);
                    if (!std::filesystem::is_symlink(link)) {
                        std::filesystem::create_symlink(path, link);
                    }
                    path = link;
                } else if (n.name) {
                    options.name = *n.name;
                } else {
                    options.no_argv = true;
                }
                auto const result = testing_support::run_program(path, options);
                EXPECT_EQ(terminal_offence(result.err), "") << where << "\n" << visible(result.err);
                EXPECT_EQ(terminal_offence(result.out), "") << where;
                std::string const link_prefix = through_link ? r.program + "-" : "";
                std::string const name_shown = link_prefix + shown;
                EXPECT_FALSE(result.out.empty() && result.err.empty()) << where;
                std::istringstream lines(result.err);
                for (std::string line; std::getline(lines, line);) {
                    EXPECT_TRUE(line.starts_with(name_shown + ": ") ||
                                line == "Try '" + name_shown + " --help' for more information.")
                        << where << "\n"
                        << visible(line);
                }
                if (r.args == arguments{"--help"} && r.output_file.empty()) {
                    std::string const usage = "Usage: " + name_shown +
                                              (asks_rows(r.program)           ? " [ROWS]\n"
                                               : r.program == listing_program ? " [--draw=ROWS]\n"
                                                                              : "\n");
                    EXPECT_TRUE(result.out.starts_with(usage)) << where;
                }
            }
        }
    }
}

TEST(Figures, ListsTheCatalogueOneProgramALine)
{
    // The catalogue, in its order, each line within 80 columns; which
    // programs the catalogue holds is the figure table's test.
    auto const listed_programs = listing();
    std::vector<std::string> lines;
    std::set<std::string> summaries;
    for (auto const& p : listed_programs) {
        lines.push_back(p.name + " " + p.summary);
        summaries.insert(p.summary);
        EXPECT_LE(p.columns, 80U) << p.name;
    }
    std::vector<std::string> catalogue;
    for (auto const& p : frame::figure_programs()) {
        catalogue.push_back(std::string(p.name) + " " + std::string(p.summary));
    }
    EXPECT_EQ(lines, catalogue);
    EXPECT_EQ(summaries.size(), listed_programs.size()) << "two programs share a summary";
}

}  // namespace
