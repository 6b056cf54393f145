// Whole-process comparison on a terminal, in one run: each figure drawn by
// the program as built here into a private tmux pane of 80x25, against `cat`
// of exactly the bytes the program sends to a terminal, into the same pane;
// against `line_writer`, which writes those bytes one line per write as the
// terminal console does, so that what the rule of one write per line costs
// is seen apart from what the drawing costs; and for number_rhombus also
// against the reference build of the same loops on plain C stdio
// (bench/baseline/). The row count comes through a pipe, so the key wait ends
// at the end of the input. Every case is a Google Benchmark with the wall
// time of the whole process (fork to exit); the runs alternate between the
// programs, one of each per round, and the medians are set side by side.
//
// The pane's speed drifts from one moment to the next by more than the
// differences measured, so the ratios are taken round by round (each run
// against the cat run of its own round) and the table shows their medians.
//
// The bytes for `cat` are taken once per figure from a pseudo-terminal of
// this program's own with output processing off, so that they are exactly
// what the program wrote; in the pane, both then pass the same processing.
//
// Options: the usual --benchmark_* flags. FIGURES_BENCH_REPETITIONS sets the
// number of rounds (default 31).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "whole_process.hpp"

namespace {

struct figure_case {
    char const* program;
    int rows;
    bool with_stdio;
};

constexpr figure_case figures[] = {
    {"number_rhombus", 1000, true},
    {"wrapped_ramp", 700, false},
    {"countdown_rows", 600, false},
    {"letter_steps", 400, false},
};

std::string const bin_dir = FIGURES_BIN_DIR;
std::string const bench_dir = FIGURES_BENCH_DIR;

// What the programs see of their environment: a terminal inside tmux and a
// UTF-8 locale, whatever the benchmark itself was started with.
void set_child_environment()
{
    ::setenv("TERM", "tmux-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

// Runs `argv` with the answer "<rows>\n" through a pipe as standard input and
// standard output and error on `out`; returns the wall time until it ended.
double run(std::vector<std::string> const& argv, int rows, int out)
{
    int answer[2] = {-1, -1};
    if (::pipe(answer) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::string const text = std::to_string(rows) + "\n";
    if (::write(answer[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write the answer");
    }
    ::close(answer[1]);
    auto const start = std::chrono::steady_clock::now();
    pid_t const child = ::fork();
    if (child == 0) {
        set_child_environment();
        ::dup2(answer[0], STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::close(answer[0]);
        bench::exec_words(argv);
    }
    ::close(answer[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    auto const end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(argv[0] + " failed");
    }
    return std::chrono::duration<double>(end - start).count();
}

// The bytes a program writes to a terminal for a row count: it runs on a
// pseudo-terminal of 80x25 whose output processing is off, so that what
// arrives is what it wrote.
std::string bytes_on_a_terminal(std::string const& program, int rows)
{
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &mode);
    std::string bytes;
    std::thread reader([&] {
        char chunk[65536];
        for (;;) {
            ssize_t const got = ::read(master, chunk, sizeof chunk);
            if (got > 0) {
                bytes.append(chunk, static_cast<std::size_t>(got));
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                break;  // EIO: every writer has closed the terminal
            }
        }
    });
    try {
        run({program}, rows, slave);
    } catch (...) {
        ::close(slave);
        reader.join();
        ::close(master);
        throw;
    }
    ::close(slave);
    reader.join();
    ::close(master);
    return bytes;
}

// A private tmux server with one 80x25 pane that runs nothing but a sleep;
// the programs write to the pane's terminal.
class pane {
public:
    pane() : socket_("figures-bench-" + std::to_string(::getpid()))
    {
        tmux("new-session -d -x 80 -y 25 -s bench 'exec sleep 1000000'");
        std::string const tty = tmux_output("display-message -p -t bench '#{pane_tty}'");
        fd_ = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
        if (fd_ < 0) {
            tmux("kill-server");
            throw std::runtime_error("cannot open the pane's terminal " + tty);
        }
    }
    pane(pane const&) = delete;
    pane& operator=(pane const&) = delete;
    ~pane()
    {
        ::close(fd_);
        std::string const command = "tmux -L " + socket_ + " -f /dev/null kill-server";
        [[maybe_unused]] int const ignored = std::system(command.c_str());
    }
    [[nodiscard]] int fd() const { return fd_; }

private:
    void tmux(std::string const& args) const
    {
        std::string const command = "tmux -L " + socket_ + " -f /dev/null " + args;
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("failed: " + command);
        }
    }
    [[nodiscard]] std::string tmux_output(std::string const& args) const
    {
        std::string const command = "tmux -L " + socket_ + " -f /dev/null " + args;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            throw std::runtime_error("failed: " + command);
        }
        char line[256] = {};
        std::string text = std::fgets(line, sizeof line, pipe) != nullptr ? line : "";
        ::pclose(pipe);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        return text;
    }

    std::string socket_;
    int fd_ = -1;
};

// Every run of every case, by name, as the reporter sees them.
std::map<std::string, std::vector<double>> samples;

class collecting_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (auto const& run : runs) {
            samples[run.run_name.function_name].push_back(run.GetAdjustedRealTime() / 1000.0);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One run of a case. Before it, the pane is given a moment to draw what the
// run before left in its queue, so that no run pays for another.
void add_case(std::string const& name, std::vector<std::string> const& argv, int rows,
              pane const& screen)
{
    benchmark::RegisterBenchmark(
        name.c_str(),
        [=, &screen](benchmark::State& state) {
            for (auto _ : state) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                state.SetIterationTime(run(argv, rows, screen.fd()));
            }
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

double median(std::string const& name)
{
    auto found = samples.find(name);
    return found == samples.end() ? 0 : bench::median(found->second);
}

// The median of the ratios of `name`'s runs to `base`'s, round by round: the
// runs of one round follow each other within a second or two, so the drift
// of the pane's speed over the whole run cancels out.
double median_ratio(std::string const& name, std::string const& base)
{
    auto const runs = samples.find(name);
    auto const bases = samples.find(base);
    if (runs == samples.end() || bases == samples.end()) {
        return 0;
    }
    std::vector<double> ratios;
    for (std::size_t round = 0; round < runs->second.size() && round < bases->second.size();
         ++round) {
        if (bases->second[round] > 0) {
            ratios.push_back(runs->second[round] / bases->second[round]);
        }
    }
    return bench::median(ratios);
}

// `<dir>/<prefix><program>`.
std::string path_of(std::string const& dir, char const* prefix, std::string const& program)
{
    std::string path = dir;
    path += '/';
    path += prefix;
    path += program;
    return path;
}

std::string with_separators(std::size_t value)
{
    std::string const digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
try {
    int const repetitions = bench::rounds(31);
    // The bytes each figure sends to a terminal, in a file for cat.
    std::map<std::string, std::string> captured;
    std::map<std::string, std::size_t> sizes;
    for (auto const& figure : figures) {
        std::string const bytes = bytes_on_a_terminal(bin_dir + "/" + figure.program, figure.rows);
        std::string const path =
            "/tmp/figures-terminal-bench-" + std::to_string(::getpid()) + "-" + figure.program;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            throw std::runtime_error("cannot write " + path);
        }
        std::fclose(file);
        captured[figure.program] = path;
        sizes[figure.program] = bytes.size();
    }

    pane const screen;
    for (int round = 0; round < repetitions; ++round) {
        for (auto const& figure : figures) {
            std::string const p = figure.program;
            add_case(p + "/ours", {path_of(bin_dir, "", p)}, figure.rows, screen);
            add_case(p + "/cat", {"cat", captured[p]}, figure.rows, screen);
            add_case(p + "/lines", {path_of(bench_dir, "", "line_writer"), captured[p]},
                     figure.rows, screen);
            if (figure.with_stdio) {
                add_case(p + "/stdio", {path_of(bench_dir, "stdio_", p)}, figure.rows, screen);
            }
        }
    }

    benchmark::Initialize(&argc, argv);
    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (auto const& [program, path] : captured) {
        std::remove(path.c_str());
    }

    std::printf(
        "\nOn a terminal: a tmux pane of 80x25. Medians of %d runs each (wall time of\n"
        "the whole process, the row count piped in); the ratios are medians of the\n"
        "ratios within each round.\n\n",
        repetitions);
    std::printf("%-15s %5s %12s | %8s %8s %9s | %8s %10s | %8s %10s\n", "figure", "rows", "bytes",
                "ours", "cat", "ours/cat", "lines", "lines/cat", "stdio", "ours/stdio");
    for (auto const& figure : figures) {
        std::string const p = figure.program;
        std::printf("%-15s %5d %12s | %7.3fs %7.3fs %8.2fx | %7.3fs %9.2fx", p.c_str(), figure.rows,
                    with_separators(sizes[p]).c_str(), median(p + "/ours"), median(p + "/cat"),
                    median_ratio(p + "/ours", p + "/cat"), median(p + "/lines"),
                    median_ratio(p + "/lines", p + "/cat"));
        if (figure.with_stdio) {
            std::printf(" | %7.3fs %9.2fx\n", median(p + "/stdio"),
                        median_ratio(p + "/ours", p + "/stdio"));
        } else {
            std::printf(" | %8s %10s\n", "", "");
        }
    }
    std::printf("\nbytes: what the program writes to a terminal, and what cat is given\n");
    std::printf("lines: the same bytes, one write per line (the terminal console's writes)\n");
    std::printf("ours/cat: goal at most 1.15x; ours/stdio: goal at most 1.00x\n");
    return 0;
} catch (std::exception const& error) {
    std::fprintf(stderr, "terminal_compare: %s\n", error.what());
    return 1;
}
