/*
 * Drives a private tmux server: the constructor starts it with a shell command in one pane, keys
 * go in through type and press, screen reads the pane back, and the destructor takes it all down.
 * tmux commands run through capture, which waits for the client to end. launch_command turns a
 * launch into shell text whose results come back as files in dir_. The pane runs beside the test,
 * so the waiting methods poll with wait_until. lines_on_screen and glyph_screen use no terminal:
 * they work out from a text what a screen would show.
 */
#include "support/terminal.hpp"

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "frame/text/glyphs.hpp"
#include "support/process.hpp"

namespace testing_support {

namespace {

// Runs a command given as words (no shell), returns its standard output.
std::string capture(std::vector<std::string> words)
{
    std::vector<char*> const argv = pointers_to(words);
    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t const child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // With the parent's write end closed, read returns 0 once the child's side is closed as well;
    // a copy left open here would keep the loop waiting for ever.
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t const got = ::read(out[0], chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(out[0]);
    // The child is collected but its status dropped, so a failed command shows only in its output,
    // which is empty when execvp itself fails.
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

}  // namespace

std::string read_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wait_until(std::function<bool()> const& done, std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once even with a limit of
    // zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// In single quotes, each quote in the word closed, escaped and reopened.
std::string shell_word(std::string const& word)
{
    std::string text;
    text.push_back('\'');
    for (char const ch : word) {
        // The word it's becomes 'it'\''s'.
        if (ch == '\'') {
            text.append("'\\''");
        } else {
            text.push_back(ch);
        }
    }
    text.push_back('\'');
    return text;
}

std::string program_command(launch const& how)
{
    std::string command;
    auto const add = [&command](std::string const& text) {
        if (!command.empty()) {
            command.push_back(' ');
        }
        command.append(text);
    };
    // env starts the rest of the line, so the settings reach the launcher and the program but not
    // the pane's shell.
    if (!how.environment.empty()) {
        add("env");
        for (auto const& setting : how.environment) {
            add(shell_word(setting));
        }
    }
    if (how.foreground) {
        add(shell_word(FOREGROUND_PATH));
        // Placed before the program's words, so that the launcher takes it as its own option.
        if (how.nonblocking) {
            add("--nonblocking-input");
        }
    }
    for (auto const& word : program_words(how.program)) {
        add(shell_word(word));
    }
    for (auto const& argument : how.arguments) {
        add(shell_word(argument));
    }
    // Left unquoted, since the shell has to read ">" and "|" as syntax.
    if (!how.redirections.empty()) {
        add(how.redirections);
    }
    return command;
}

std::string launch_command(launch const& how)
{
    std::string command;
    auto const add = [&command](std::string const& text) {
        command.append(text);
        command.push_back(' ');
    };
    // Runs in the same shell as the program's command, so a cd or unset here holds for the program
    // too.
    if (!how.first.empty()) {
        add(how.first + ";");
    }
    if (how.settings) {
        add("stty -g > {dir}/before;");
    }
    add(program_command(how) + ";");
    // The status must be saved by the very next command, as any other would replace it. With a
    // pipeline in the redirections it is that of the pipeline's last command.
    add("echo $? > {dir}/status;");
    if (!how.then.empty()) {
        add(how.then + ";");
    }
    // Taken before the leftover step, whose own stty changes the settings.
    if (how.settings) {
        add("stty -g > {dir}/after;");
    }
    if (how.leftover) {
        // Without line editing, input lacking a line end is handed over too; "min 0 time 5" makes
        // a read return empty after half a second of silence, which cat takes for the end.
        add("stty -icanon -echo min 0 time 5; cat > {dir}/leftover;");
    }
    // The pane would close with its last command and lose the screen; exec puts sleep in the
    // shell's place under the same pid.
    command.append("echo done > {dir}/end; exec sleep 600");
    // The whole command becomes one word, its inner quotes quoted again. exec lets the named shell
    // take over the process of the pane's own, so no extra level comes between the pane's pid and
    // the program.
    if (!how.shell.empty()) {
        return "exec " + how.shell + " -c " + shell_word(command);
    }
    return command;
}

terminal::terminal(launch const& how, int width, int height)
    : terminal(launch_command(how), width, height)
{
}

terminal::terminal(std::string const& command, int width, int height)
{
    char pattern[] = "/tmp/figures-terminal-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
    // The server's socket in that directory too, so that it goes with it.
    socket_ = dir_ + "/tmux";
    std::string expanded = command;
    // The search goes on behind the inserted path, so replaced text is not scanned again; 5 is the
    // length of "{dir}".
    for (std::size_t at = expanded.find("{dir}"); at != std::string::npos;
         at = expanded.find("{dir}", at + dir_.size())) {
        expanded.replace(at, 5, dir_);
    }
    // The pane's locale is set rather than inherited, since the glyphs the
    // programs show depend on it; tmux sets TERM in the pane itself.
    tmux({"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height), "-e",
          "LC_ALL=C.UTF-8", "-s", "t", expanded});
}

terminal::~terminal()
{
    // capture can throw, and an exception leaving a destructor would end the whole test run. The
    // server goes first, since its socket lies in the directory being removed.
    try {
        tmux({"kill-server"});
        std::string const remove = "rm -rf '" + dir_ + "'";
        [[maybe_unused]] int const ignored = std::system(remove.c_str());
    } catch (...) {
        // A terminal that cannot be taken down is left to the machine.
    }
}

std::string terminal::tmux(std::vector<std::string> const& args)
{
    // A socket of its own and an empty configuration keep the server apart from any tmux the user
    // runs and from the user's settings.
    std::vector<std::string> words = {"tmux", "-S", socket_, "-f", "/dev/null"};
    words.insert(words.end(), args.begin(), args.end());
    return capture(words);
}

// With -l the text goes as characters: type("Enter") types five letters, press("Enter") presses
// the key.
void terminal::type(std::string const& text) { tmux({"send-keys", "-t", "t", "-l", text}); }

void terminal::press(std::string const& key) { tmux({"send-keys", "-t", "t", key}); }

std::vector<std::string> terminal::screen()
{
    std::string const text = tmux({"capture-pane", "-p", "-t", "t"});
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::string terminal::screen_text()
{
    std::string joined;
    for (auto const& line : screen()) {
        joined += line;
        joined += '\n';
    }
    return joined;
}

bool terminal::wait_for(std::function<bool(std::vector<std::string> const&)> const& done,
                        std::chrono::milliseconds limit)
{
    // Each try captures a new screen, so a state that comes and goes between two polls is missed.
    return wait_until([&] { return done(screen()); }, limit);
}

std::string terminal::wait_for_file(std::string const& name, std::chrono::milliseconds limit)
{
    std::string const path = dir_ + "/" + name;
    std::string text;
    wait_until(
        [&] {
            // The shell creates the file before it writes to it, so a final line end is taken as
            // the sign of a complete text. At the deadline the last text read is returned, even
            // one without that line end.
            text = read_file(path);
            return !text.empty() && text.back() == '\n';
        },
        limit);
    return text;
}

std::string terminal::pane_tty()
{
    return trimmed(tmux({"display-message", "-p", "-t", "t", "#{pane_tty}"}));
}

std::string terminal::settings()
{
    std::string const path = dir_ + "/settings";
    // system waits for stty to finish, so the file is complete when it is read back.
    std::string const command = stty_on(pane_tty(), "-a") + " > " + path;
    [[maybe_unused]] int const ignored = std::system(command.c_str());
    return read_file(path);
}

bool terminal::raw()
{
    std::string const now = settings();
    // The blank after "-echo" keeps other settings such as -echonl and -echoprt from matching.
    return now.find("-icanon") != std::string::npos && now.find("-isig") != std::string::npos &&
           now.find("-echo ") != std::string::npos;
}

// A program reading whole lines blocks in read as well, so the settings must confirm it. The
// cheaper look comes first and spares running stty when there is no read.
bool terminal::in_key_wait(int pid) { return in_read(pid) && raw(); }

int terminal::shell_pid()
{
    // No output from tmux gives 0.
    return std::atoi(tmux({"list-panes", "-t", "t", "-F", "#{pane_pid}"}).c_str());
}

int terminal::child_pid(std::chrono::milliseconds limit)
{
    int const shell = shell_pid();
    int found = 0;
    wait_until(
        [&] {
            std::vector<int> const children = children_of(shell);
            found = children.empty() ? 0 : children.front();
            return found != 0;
        },
        limit);
    return found;
}

int terminal::program_pid(std::string const& path, std::chrono::milliseconds limit)
{
    int const shell = shell_pid();
    int found = 0;
    wait_until(
        [&] {
            std::vector<int> below = children_of(shell);
            // The bound is fixed before the loop appends, so children are expanded but
            // grandchildren are not; indexing stays valid when the vector grows.
            for (std::size_t i = 0, direct = below.size(); i < direct; ++i) {
                for (int const grandchild : children_of(below[i])) {
                    below.push_back(grandchild);
                }
            }
            for (int const pid : below) {
                // The last match wins, and grandchildren stand behind the children, so a match
                // among them is preferred.
                if (program_of(pid) == path) {
                    found = pid;
                }
            }
            return found != 0;
        },
        limit);
    return found;
}

std::vector<std::string> lines_on_screen(std::string const& text)
{
    constexpr std::size_t screen_columns = 80;
    std::vector<std::string> lines(1);
    for (char const ch : text) {
        if (ch == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += ch;
            // Eighty characters and "\n" give three lines: the full one, an empty one and the
            // cursor's. Columns are counted in bytes, so the text must hold one byte for each
            // cell.
            if (lines.back().size() == screen_columns) {
                lines.emplace_back();
            }
        }
    }
    for (auto& line : lines) {
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
    }
    return lines;
}

std::vector<std::string> glyph_screen(std::string const& text, std::size_t rows)
{
    std::vector<std::string> lines = lines_on_screen(text);
    // Acts as scrolling does: of 27 lines on 25 rows the first two go. A shorter text is filled up
    // with empty lines below.
    if (lines.size() > rows) {
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(rows));
    }
    lines.resize(rows);
    for (auto& line : lines) {
        std::string shown;
        for (char const byte : line) {
            // The cast keeps codes above 127 from becoming negative indexes where char is signed.
            frame::encoded_glyph const& glyph =
                frame::utf8_glyphs()[static_cast<unsigned char>(byte)];
            shown.append(glyph.bytes.data(), glyph.size);
        }
        // Trimmed again, because only the space code was removed before and another code's glyph
        // may be a blank.
        while (!shown.empty() && shown.back() == ' ') {
            shown.pop_back();
        }
        line = shown;
    }
    return lines;
}

}  // namespace testing_support
