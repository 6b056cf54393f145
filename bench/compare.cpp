// Whole-process comparison, in one run: each large figure as built here
// against a reference build of the same loops on plain C stdio (one printf
// call per indent, cell and line break), to /dev/null and through a pipe into
// cat, and against block_writer, which hands the same number of bytes to the
// pipe from one prebuilt 64 KiB buffer. Every case is a Google Benchmark with
// the wall time of the whole run (start to end of the last process) and the
// peak resident memory of the program; the medians are then set side by side.
//
// A small figure's whole run, number_rhombus with 4 rows, is measured both
// ways: the answer typed on standard input (as the stdio baseline reads it)
// and the row count given as the operand.
//
// Options: the usual --benchmark_* flags. FIGURES_BENCH_REPETITIONS sets the
// number of rounds, one run of every case each (default 5).
// FIGURES_BENCH_REFERENCE names the bin directory of another build (an
// earlier commit's, say): its programs then run in the same rounds, and a
// second table sets ours against them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "whole_process.hpp"

namespace {

struct figure_case {
    char const* program;
    int rows;
};

constexpr figure_case figures[] = {
    {"number_rhombus", 10936},
    {"countdown_rows", 10000},
    {"letter_funnel", 20000},
    {"growing_stack", 20000},
};

std::string const bin_dir = FIGURES_BIN_DIR;
std::string const bench_dir = FIGURES_BENCH_DIR;

// The other build's bin directory, or empty.
std::string reference_dir()
{
    char const* const dir = std::getenv("FIGURES_BENCH_REFERENCE");
    return dir != nullptr ? dir : "";
}

struct measurement {
    double seconds = 0;
    long peak_rss_kib = 0;
};

// The run's own directory for the answer files, removed with them when the
// run ends.
class answer_dir {
public:
    answer_dir()
    {
        char pattern[] = "/tmp/figures-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    answer_dir(answer_dir const&) = delete;
    answer_dir& operator=(answer_dir const&) = delete;
    ~answer_dir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    [[nodiscard]] std::string const& path() const { return path_; }

private:
    std::string path_;
};

// A file holding the typed answer "<rows>\n", for standard input.
std::string answer_file(int rows)
{
    static answer_dir const dir;
    std::string path = dir.path() + "/" + std::to_string(rows);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path);
    }
    std::fprintf(file, "%d\n", rows);
    std::fclose(file);
    return path;
}

// Runs `argv` with standard input from `input`, standard output to /dev/null
// or through a pipe into cat; returns the wall time until both ended and the
// program's peak resident memory.
measurement run(std::vector<std::string> const& argv, std::string const& input, bool through_cat)
{
    int pipe_fds[2] = {-1, -1};
    if (through_cat && ::pipe(pipe_fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    auto const start = std::chrono::steady_clock::now();
    pid_t const program = ::fork();
    if (program == 0) {
        int const in = ::open(input.c_str(), O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        int const out = through_cat ? pipe_fds[1] : ::open("/dev/null", O_WRONLY);
        ::dup2(out, STDOUT_FILENO);
        if (through_cat) {
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
        }
        bench::exec_words(argv);
    }
    pid_t cat = -1;
    if (through_cat) {
        cat = ::fork();
        if (cat == 0) {
            ::dup2(pipe_fds[0], STDIN_FILENO);
            int const out = ::open("/dev/null", O_WRONLY);
            ::dup2(out, STDOUT_FILENO);
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
            ::execlp("cat", "cat", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
    }
    int status = 0;
    rusage usage{};
    ::wait4(program, &status, 0, &usage);
    if (cat > 0) {
        int cat_status = 0;
        ::waitpid(cat, &cat_status, 0);
    }
    auto const end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(argv[0] + " failed");
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

// How many bytes a program writes for a row count.
long long output_size(std::string const& program, std::string const& input)
{
    std::string const command = "'" + program + "' < '" + input + "' | wc -c";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    long long bytes = 0;
    if (pipe == nullptr || std::fscanf(pipe, "%lld", &bytes) != 1) {
        throw std::runtime_error("cannot measure " + program);
    }
    ::pclose(pipe);
    return bytes;
}

// Every run of every case, by name, as the reporter sees them.
struct sample {
    double seconds = 0;
    double peak_rss_kib = 0;
};
std::map<std::string, std::vector<sample>> samples;

class collecting_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (auto const& run : runs) {
            auto const rss = run.counters.find("peak_rss_kib");
            samples[run.run_name.function_name].push_back(
                {run.GetAdjustedRealTime() / 1000.0,
                 rss == run.counters.end() ? 0.0 : double(rss->second)});
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One run of a case. The cases are registered round after round, so that
// the runs of the programs being compared alternate and whatever else the
// machine does falls on all of them alike.
void add_case(std::string const& name, std::vector<std::string> const& argv,
              std::string const& input, bool through_cat)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [=](benchmark::State& state) {
                                     for (auto _ : state) {
                                         measurement const m = run(argv, input, through_cat);
                                         state.SetIterationTime(m.seconds);
                                         state.counters["peak_rss_kib"] =
                                             static_cast<double>(m.peak_rss_kib);
                                     }
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

double median_of(std::string const& name, double sample::*field)
{
    std::vector<double> values;
    if (auto found = samples.find(name); found != samples.end()) {
        for (auto const& s : found->second) {
            values.push_back(s.*field);
        }
    }
    return bench::median(values);
}

double get(std::string const& name) { return median_of(name, &sample::seconds); }
double rss(std::string const& name) { return median_of(name, &sample::peak_rss_kib); }

// Ours against the reference build, median against median.
void print_reference(std::string const& dir)
{
    std::printf("\nAgainst the reference build in %s (ours / reference, wall time):\n\n",
                dir.c_str());
    std::printf("%-15s %8s %8s %6s | %8s %8s %6s\n", "figure", "ours", "ref", "ratio", "ours|cat",
                "ref|cat", "ratio");
    for (auto const& figure : figures) {
        std::string const p = figure.program;
        double const ours = get(p + "/ours/devnull");
        double const other = get(p + "/reference/devnull");
        double const ours_cat = get(p + "/ours/cat");
        double const other_cat = get(p + "/reference/cat");
        std::printf("%-15s %7.3fs %7.3fs %5.2fx | %7.3fs %7.3fs %5.2fx\n", p.c_str(), ours, other,
                    ours / other, ours_cat, other_cat, ours_cat / other_cat);
    }
    double const small = get("number_rhombus_4/ours/devnull");
    double const small_other = get("number_rhombus_4/reference/devnull");
    double const operand = get("number_rhombus_4/ours/operand");
    double const operand_other = get("number_rhombus_4/reference/operand");
    std::printf(
        "number_rhombus, 4 rows: typed %.3f ms, reference %.3f ms, %.2fx; "
        "operand %.3f ms, reference %.3f ms, %.2fx\n",
        small * 1000, small_other * 1000, small / small_other, operand * 1000, operand_other * 1000,
        operand / operand_other);
}

constexpr int pipe_pairs_per_round = 8;

// number_rhombus with 4000 rows through cat, pair by pair against the writer.
// The pipe on a small virtual machine has two speeds, depending on where the
// scheduler puts the writer and cat: the pairs are split by the writer's own
// time, "fast" when it took less than twice the fastest writer's run.
void print_pipe_modes(std::string const& bytes, double ours_devnull)
{
    auto const& ours = samples["number_rhombus_4000/ours/cat"];
    auto const& writer = samples["number_rhombus_4000/writer/cat"];
    std::size_t const pairs = std::min(ours.size(), writer.size());
    if (pairs == 0) {
        return;
    }
    double fastest = writer[0].seconds;
    for (std::size_t i = 0; i < pairs; ++i) {
        fastest = std::min(fastest, writer[i].seconds);
    }
    std::printf(
        "\nnumber_rhombus, 4000 rows (%s bytes), through cat, by the pipe's mode "
        "(%zu pairs; to /dev/null %.1f ms):\n",
        bytes.c_str(), pairs, ours_devnull * 1000);
    std::printf("%-6s %5s | %9s %9s | %12s %18s\n", "mode", "pairs", "ours|cat", "writer|c",
                "median ratio", "ratio range");
    for (bool const fast : {true, false}) {
        std::vector<double> ours_times;
        std::vector<double> writer_times;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < pairs; ++i) {
            if ((writer[i].seconds < 2 * fastest) == fast) {
                ours_times.push_back(ours[i].seconds);
                writer_times.push_back(writer[i].seconds);
                ratios.push_back(ours[i].seconds / writer[i].seconds);
            }
        }
        if (ratios.empty()) {
            std::printf("%-6s %5d | (no pairs in this mode in this run)\n", fast ? "fast" : "slow",
                        0);
            continue;
        }
        auto const [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("%-6s %5zu | %7.1fms %7.1fms | %11.2fx %8.2fx to %5.2fx\n",
                    fast ? "fast" : "slow", ratios.size(), bench::median(ours_times) * 1000,
                    bench::median(writer_times) * 1000, bench::median(ratios), *low, *high);
    }
    std::printf(
        "ratio: ours through cat / block_writer through cat, run by run "
        "(goal: at most 1.5x in both modes)\n");
}

}  // namespace

int main(int argc, char** argv)
try {
    int const repetitions = bench::rounds(5);
    // The programs of each figure and what they are given, worked out once.
    struct figure_paths {
        std::string ours;
        std::string stdio;
        std::string input;
        std::string size;
    };
    std::map<std::string, long long> sizes;
    std::map<std::string, figure_paths> paths;
    for (auto const& figure : figures) {
        figure_paths& at = paths[figure.program];
        at.ours = bin_dir + "/" + figure.program;
        at.stdio = bench_dir + "/stdio_" + figure.program;
        at.input = answer_file(figure.rows);
        sizes[figure.program] = output_size(at.ours, at.input);
        at.size = std::to_string(sizes[figure.program]);
    }
    std::string const reference = reference_dir();
    std::string const small = answer_file(4);
    std::string const hundred = answer_file(100);
    std::string const writer = bench_dir + "/block_writer";
    std::string const rhombus = bin_dir + "/number_rhombus";
    std::string const stdio_rhombus = bench_dir + "/stdio_number_rhombus";
    std::string const at_4000 = answer_file(4000);
    std::string const size_4000 = std::to_string(output_size(rhombus, at_4000));
    for (int round = 0; round < repetitions; ++round) {
        for (auto const& figure : figures) {
            std::string const p = figure.program;
            figure_paths const& at = paths[p];
            add_case(p + "/ours/devnull", {at.ours}, at.input, false);
            add_case(p + "/stdio/devnull", {at.stdio}, at.input, false);
            add_case(p + "/ours/cat", {at.ours}, at.input, true);
            add_case(p + "/writer/cat", {writer, at.size}, at.input, true);
            add_case(p + "/stdio/cat", {at.stdio}, at.input, true);
            if (!reference.empty()) {
                std::string reference_program = reference;
                reference_program.append(1, '/').append(p);
                add_case(p + "/reference/devnull", {reference_program}, at.input, false);
                add_case(p + "/reference/cat", {reference_program}, at.input, true);
            }
        }
        // The pipe in both its modes: a shorter figure, run often, each run of
        // ours next to a run of the writer, so that the two of a pair meet
        // the pipe in the same mode.
        for (int pair = 0; pair < pipe_pairs_per_round; ++pair) {
            add_case("number_rhombus_4000/ours/cat", {rhombus}, at_4000, true);
            add_case("number_rhombus_4000/writer/cat", {writer, size_4000}, at_4000, true);
        }
        add_case("number_rhombus_4000/ours/devnull", {rhombus}, at_4000, false);
        // Memory must not grow with the row count; a small figure's whole run
        // must be no slower than the baseline's.
        add_case("number_rhombus_100/ours/devnull", {rhombus}, hundred, false);
        for (int small_run = 0; small_run < 4; ++small_run) {
            add_case("number_rhombus_4/ours/devnull", {rhombus}, small, false);
            add_case("number_rhombus_4/stdio/devnull", {stdio_rhombus}, small, false);
            add_case("number_rhombus_4/ours/operand", {rhombus, "4"}, small, false);
            if (!reference.empty()) {
                std::string const other = reference + "/number_rhombus";
                add_case("number_rhombus_4/reference/devnull", {other}, small, false);
                add_case("number_rhombus_4/reference/operand", {other, "4"}, small, false);
            }
        }
    }

    benchmark::Initialize(&argc, argv);
    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMedians of %d runs each (wall time of the whole run).\n\n", repetitions);
    std::printf("%-15s %6s %14s | %8s %8s %6s | %8s %8s %6s | %8s %6s | %8s %8s\n", "figure",
                "rows", "bytes", "ours", "stdio", "faster", "ours|cat", "stdio|c", "faster",
                "writer|c", "ratio", "rss ours", "rss stdio");
    for (auto const& figure : figures) {
        std::string const p = figure.program;
        double const ours = get(p + "/ours/devnull");
        double const stdio = get(p + "/stdio/devnull");
        double const ours_cat = get(p + "/ours/cat");
        double const stdio_cat = get(p + "/stdio/cat");
        double const writer_cat = get(p + "/writer/cat");
        auto const ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
        std::printf(
            "%-15s %6d %14lld | %7.3fs %7.3fs %5.1fx | %7.3fs %7.3fs %5.1fx | %7.3fs %5.2fx | "
            "%4.0f KiB %4.0f KiB\n",
            p.c_str(), figure.rows, sizes[p], ours, stdio, ratio(stdio, ours), ours_cat, stdio_cat,
            ratio(stdio_cat, ours_cat), writer_cat, ratio(ours_cat, writer_cat),
            rss(p + "/ours/devnull"), rss(p + "/stdio/devnull"));
    }
    std::printf("\nfaster: stdio time / ours (goal to /dev/null: at least 15x)\n");
    std::printf("ratio:  ours through cat / block_writer through cat (goal: at most 1.5x)\n\n");
    std::printf("peak RSS number_rhombus: 100 rows %.0f KiB, 10936 rows %.0f KiB\n",
                rss("number_rhombus_100/ours/devnull"), rss("number_rhombus/ours/devnull"));
    std::printf(
        "whole run, number_rhombus with 4 rows: ours %.3f ms (%.3f ms given as the operand), "
        "stdio %.3f ms\n",
        get("number_rhombus_4/ours/devnull") * 1000, get("number_rhombus_4/ours/operand") * 1000,
        get("number_rhombus_4/stdio/devnull") * 1000);
    if (!reference.empty()) {
        print_reference(reference);
    }
    print_pipe_modes(size_4000, get("number_rhombus_4000/ours/devnull"));
    return 0;
} catch (std::exception const& error) {
    std::fprintf(stderr, "compare: %s\n", error.what());
    return 1;
}
