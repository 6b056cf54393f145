// Whole-process comparison on a terminal, in one run, as a user sees it: a
// private tmux pane of 80x25 runs a shell, and that shell starts each case
// as the user would type it, `printf 'N\n' | program`, with the pane's
// terminal as its controlling terminal and standard output. Each run is
// timed by that shell from the start of the command to the moment the pane
// has taken in everything the command wrote: after the command the shell
// asks the pane where its cursor is (DSR) and waits for the answer, which
// the pane gives only once it has read and drawn all the text before the
// question. Ending the clock at the program's exit instead would leave out
// what the terminal still held (a pseudo-terminal takes hundreds of KiB
// before a writer waits), and that part is not the same for all writers.
//
// Each figure drawn by the program as built here is compared with `cat` of
// exactly the bytes the program sends to a terminal, into the same pane and
// started the same way (`printf 'N\n' | cat FILE`, so that the shell's work
// for the pipeline is on both sides), and
// for number_rhombus and countdown_rows with the reference build of the same
// loops on plain C stdio (bench/baseline/), line-buffered on a terminal. The
// runs alternate, one of each case per round. The pane's speed drifts from
// one moment to the next by more than the differences measured, so the
// ratios are taken round by round (each run against the cat run of its own
// round) and the table shows their medians.
//
// Beside the times: the number of write calls each program makes, counted
// in a run of its own on the same pane before the timed rounds (the kernel
// counts a process's write calls; the count is read while the ended process
// has not yet been reaped), so that counting costs the timed runs nothing.
//
// The bytes for `cat` are taken once per figure from a pseudo-terminal of
// this program's own with output processing off, so that they are exactly
// what the program wrote; in the pane, both then pass the same processing.
//
// Options: the usual --benchmark_* flags. FIGURES_BENCH_REPETITIONS sets the
// number of rounds (default 31); FIGURES_BENCH_BIN_DIR measures the programs
// of another build directory's bin/ instead of this build's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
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
    {"countdown_rows", 600, true},
    {"letter_steps", 400, false},
};

std::string const bench_dir = FIGURES_BENCH_DIR;

// Where the programs measured are: this build's, or FIGURES_BENCH_BIN_DIR
// (another build's, to compare with the same benchmark).
std::string programs_dir()
{
    char const* const dir = std::getenv("FIGURES_BENCH_BIN_DIR");
    return dir != nullptr && *dir != '\0' ? dir : FIGURES_BIN_DIR;
}

// What the programs see of their environment: a terminal inside tmux and a
// UTF-8 locale, whatever the benchmark itself was started with.
constexpr char const* child_term = "tmux-256color";
constexpr char const* child_locale = "C.UTF-8";

// A word for the shell: the text in single quotes.
std::string quoted(std::string const& word)
{
    std::string text = "'";
    for (char const c : word) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

void wait_for(pid_t child, int& status)
{
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Runs `argv` with the answer "<rows>\n" through a pipe as standard input and
// standard output and error on `out`, and waits for it to end. When `writes`
// is given, it receives the number of write calls the program made (the
// kernel's count, read before the ended process is reaped); it is left
// empty where the system does not count them.
void run_outside(std::vector<std::string> const& argv, int rows, int out,
                 std::optional<long long>* writes = nullptr)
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
    pid_t const child = ::fork();
    if (child == 0) {
        ::setenv("TERM", child_term, 1);
        ::setenv("LC_ALL", child_locale, 1);
        ::dup2(answer[0], STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::close(answer[0]);
        bench::exec_words(argv);
    }
    ::close(answer[0]);
    if (writes != nullptr) {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        std::ifstream io("/proc/" + std::to_string(child) + "/io");
        std::string key;
        long long value = 0;
        while (io >> key >> value) {
            if (key == "syscw:") {
                *writes = value;
            }
        }
    }
    int status = 0;
    wait_for(child, status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(argv[0] + " failed");
    }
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
        run_outside({program}, rows, slave);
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

// The shell in the pane. It reads one command a line from the fifo
// `commands`, runs it, asks the pane for the cursor's place and reads the
// answer, and writes to the fifo `times` when the command started, when it
// ended and when the pane had shown everything (seconds).
constexpr char const* pane_shell_script = R"(
exec 3<>"$1"
while IFS= read -r -u 3 command; do
  start=$EPOCHREALTIME
  eval "$command"
  ended=$EPOCHREALTIME
  IFS= read -rs -d R -p $'\e[6n' answer
  shown=$EPOCHREALTIME
  echo "$start $ended $shown" > "$2"
done
)";

// How long one run may take before the benchmark gives up on the pane.
constexpr int patience_ms = 600'000;

// A private tmux server with one 80x25 pane running the shell above; the
// programs run there as the user's commands.
class pane {
public:
    pane()
    {
        char dir_template[] = "/tmp/figures-terminal-bench-XXXXXX";
        if (::mkdtemp(dir_template) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = dir_template;
        // The server's socket in the directory too, so that it goes with it.
        socket_ = dir_ + "/tmux";
        std::string const script = dir_ + "/pane.sh";
        std::ofstream(script) << pane_shell_script;
        std::string const commands = dir_ + "/commands";
        std::string const times = dir_ + "/times";
        if (::mkfifo(commands.c_str(), 0600) != 0 || ::mkfifo(times.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed in " + dir_);
        }
        // Both ends held open here, so that neither side ever sees the end.
        commands_ = ::open(commands.c_str(), O_RDWR | O_CLOEXEC);
        times_ = ::open(times.c_str(), O_RDWR | O_CLOEXEC);
        std::string const shell = "env TERM=" + std::string(child_term) +
                                  " LC_ALL=" + child_locale + " bash --norc --noprofile " +
                                  quoted(script) + " " + quoted(commands) + " " + quoted(times);
        tmux("new-session -d -x 80 -y 25 -s bench " + quoted(shell));
        std::string const tty = tmux_output("display-message -p -t bench '#{pane_tty}'");
        tty_ = ::open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (commands_ < 0 || times_ < 0 || tty_ < 0) {
            throw std::runtime_error("cannot open the pane's terminal " + tty + " or the fifos");
        }
    }
    pane(pane const&) = delete;
    pane& operator=(pane const&) = delete;
    ~pane()
    {
        std::string const command = "tmux -S " + quoted(socket_) + " -f /dev/null kill-server";
        [[maybe_unused]] int const ignored = std::system(command.c_str());
        ::close(tty_);
        ::close(commands_);
        ::close(times_);
        for (char const* name : {"/commands", "/times", "/pane.sh", "/tmux"}) {
            ::unlink((dir_ + name).c_str());
        }
        ::rmdir(dir_.c_str());
    }

    struct timing {
        double ended;  // from the start of the command to its end
        double shown;  // from the start to the pane having shown it all
    };

    // Runs `command` in the pane's shell; the times it took.
    [[nodiscard]] timing run(std::string const& command) const
    {
        std::string const line = command + "\n";
        if (::write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            throw std::runtime_error("cannot hand the pane a command");
        }
        std::string text;
        while (text.find('\n') == std::string::npos) {
            pollfd ready{times_, POLLIN, 0};
            int const polled = ::poll(&ready, 1, patience_ms);
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            if (polled <= 0) {
                throw std::runtime_error("the pane's shell did not answer: " + command);
            }
            char chunk[256];
            ssize_t const got = ::read(times_, chunk, sizeof chunk);
            if (got > 0) {
                text.append(chunk, static_cast<std::size_t>(got));
            }
        }
        double start = 0;
        double ended = 0;
        double shown = 0;
        std::istringstream(text) >> start >> ended >> shown;
        return {ended - start, shown - start};
    }

    // The pane's terminal, for a run started from outside.
    [[nodiscard]] int tty() const { return tty_; }

private:
    void tmux(std::string const& args) const
    {
        std::string const command = "tmux -S " + quoted(socket_) + " -f /dev/null " + args;
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("failed: " + command);
        }
    }
    [[nodiscard]] std::string tmux_output(std::string const& args) const
    {
        std::string const command = "tmux -S " + quoted(socket_) + " -f /dev/null " + args;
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

    std::string dir_;
    std::string socket_;
    int commands_ = -1;
    int times_ = -1;
    int tty_ = -1;
};

// Every run of every case, by name, as the reporter sees them: the time to
// the pane having shown it all, and to the command's end.
std::map<std::string, std::vector<double>> samples;
std::map<std::string, std::vector<double>> ended_samples;

class collecting_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (auto const& run : runs) {
            std::string const& name = run.run_name.function_name;
            samples[name].push_back(run.GetAdjustedRealTime() / 1000.0);
            if (auto const ended = run.counters.find("ended_s"); ended != run.counters.end()) {
                ended_samples[name].push_back(ended->second);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One run of a case. Before it, the pane is given a moment, so that no run
// pays for the shell's own return to its loop after the run before.
void add_case(std::string const& name, std::string const& command, pane const& screen)
{
    benchmark::RegisterBenchmark(
        name.c_str(),
        [=, &screen](benchmark::State& state) {
            for (auto _ : state) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                pane::timing const t = screen.run(command);
                state.SetIterationTime(t.shown);
                state.counters["ended_s"] = t.ended;
            }
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

double median(std::map<std::string, std::vector<double>> const& all, std::string const& name)
{
    auto found = all.find(name);
    return found == all.end() ? 0 : bench::median(found->second);
}

// The median of the ratios of `name`'s runs to `base`'s, round by round: the
// runs of one round follow each other within a second or two, so the drift
// of the pane's speed over the whole run cancels out.
double median_ratio(std::map<std::string, std::vector<double>> const& all, std::string const& name,
                    std::string const& base)
{
    auto const runs = all.find(name);
    auto const bases = all.find(base);
    if (runs == all.end() || bases == all.end()) {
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

std::string with_separators(long long value)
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

std::string count_text(std::optional<long long> const& count)
{
    return count ? with_separators(*count) : "?";
}

}  // namespace

int main(int argc, char** argv)
try {
    int const repetitions = bench::rounds(31);
    std::string const bin_dir = programs_dir();
    // The bytes each figure sends to a terminal, in a file for cat.
    std::map<std::string, std::string> captured;
    std::map<std::string, std::size_t> sizes;
    for (auto const& figure : figures) {
        std::string const bytes =
            bytes_on_a_terminal(path_of(bin_dir, "", figure.program), figure.rows);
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
    // The words of each case's program.
    std::map<std::string, std::vector<std::string>> words;
    for (auto const& figure : figures) {
        std::string const p = figure.program;
        words[p + "/ours"] = {path_of(bin_dir, "", p)};
        words[p + "/cat"] = {"cat", captured[p]};
        if (figure.with_stdio) {
            words[p + "/stdio"] = {path_of(bench_dir, "stdio_", p)};
        }
    }
    std::map<std::string, std::optional<long long>> writes;
    for (auto const& figure : figures) {
        for (char const* who : {"/ours", "/cat", "/stdio"}) {
            std::string const name = figure.program + std::string(who);
            if (words.count(name) != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                run_outside(words[name], figure.rows, screen.tty(), &writes[name]);
            }
        }
    }
    // Each case as typed at the pane's shell: the answer piped into the
    // program's words.
    std::map<std::string, std::string> commands;
    for (auto const& figure : figures) {
        for (auto const& [name, argv] : words) {
            if (name.rfind(figure.program + std::string("/"), 0) == 0) {
                std::string& command = commands[name];
                command = "printf '" + std::to_string(figure.rows) + "\\n' |";
                for (auto const& word : argv) {
                    command += ' ';
                    command += quoted(word);
                }
            }
        }
    }
    for (int round = 0; round < repetitions; ++round) {
        for (auto const& figure : figures) {
            for (char const* who : {"/ours", "/cat", "/stdio"}) {
                std::string const name = figure.program + std::string(who);
                if (commands.count(name) != 0) {
                    add_case(name, commands[name], screen);
                }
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
        "\nOn a terminal: a tmux pane of 80x25, each case started by the pane's shell\n"
        "(`printf 'N\\n' | program`, or `| cat` of the same bytes) and timed to the pane\n"
        "having shown all of it. Medians of %d runs each; the ratios are medians of\n"
        "the ratios within each round.\n\n",
        repetitions);
    std::printf("%-15s %5s %10s | %8s %8s %9s | %8s %9s %10s | %7s | %8s %8s %6s\n", "figure",
                "rows", "bytes", "ours", "cat", "ours/cat", "stdio", "stdio/cat", "ours/stdio",
                "at exit", "writes", "stdio", "cat");
    for (auto const& figure : figures) {
        std::string const p = figure.program;
        std::printf("%-15s %5d %10s | %7.3fs %7.3fs %8.2fx", p.c_str(), figure.rows,
                    with_separators(static_cast<long long>(sizes[p])).c_str(),
                    median(samples, p + "/ours"), median(samples, p + "/cat"),
                    median_ratio(samples, p + "/ours", p + "/cat"));
        if (figure.with_stdio) {
            std::printf(" | %7.3fs %8.2fx %9.2fx", median(samples, p + "/stdio"),
                        median_ratio(samples, p + "/stdio", p + "/cat"),
                        median_ratio(samples, p + "/ours", p + "/stdio"));
        } else {
            std::printf(" | %8s %9s %10s", "", "", "");
        }
        std::printf(" | %6.2fx | %8s %8s %6s\n",
                    median_ratio(ended_samples, p + "/ours", p + "/cat"),
                    count_text(writes[p + "/ours"]).c_str(),
                    figure.with_stdio ? count_text(writes[p + "/stdio"]).c_str() : "",
                    count_text(writes[p + "/cat"]).c_str());
    }
    std::printf("\nbytes: what the program writes to a terminal, and what cat is given\n");
    std::printf("at exit: ours/cat with the clock stopped when the command ended, before the\n");
    std::printf("  pane had shown what the terminal still held\n");
    std::printf("writes: write calls of one run, counted in a run of its own\n");
    std::printf("goals: ours/cat at most 1.10x, ours/stdio at most 1.00x\n");
    return 0;
} catch (std::exception const& error) {
    std::fprintf(stderr, "terminal_compare: %s\n", error.what());
    return 1;
}
