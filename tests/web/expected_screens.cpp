// The screens the browser tests expect, as the terminal tests expect them on
// the native console: for each argument, PROGRAM:ROWS (the program asked,
// ROWS typed and Enter), PROGRAM: (its prompt, not yet answered) or PROGRAM
// alone (a program that asks nothing, or the list of programs), each
// figure optionally cut after its first CUT bytes (PROGRAM:ROWS@CUT,
// PROGRAM@CUT: the screen of a stepped run part of the way), the
// 25 lines of the 80x25 screen once the program has drawn, as one JSON
// object of arrays of lines. Codes outside printable ASCII are the glyphs
// the console shows for them, code 0 a blank; blanks at the end of a line
// are not seen.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_table.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "support/terminal.hpp"

namespace {

constexpr std::size_t screen_rows = 25;

// What the screen shows of a text written from its top: its last 25 lines.
std::vector<std::string> screen_of(std::string const& written)
{
    return testing_support::glyph_screen(written, screen_rows);
}

// The text the program writes on its screen for one argument.
std::string written_for(std::string argument)
{
    std::size_t cut = std::string::npos;
    if (auto const at = argument.find('@'); at != std::string::npos) {
        cut = std::stoull(argument.substr(at + 1));
        argument.resize(at);
    }
    auto const colon = argument.find(':');
    std::string const program = argument.substr(0, colon);
    if (program == testing_support::listing_program) {
        auto const run = testing_support::run_program(program, std::string());
        if (run.exit_code != 0) {
            throw std::runtime_error(program + " failed");
        }
        return run.out;
    }
    auto const& figure = figure_table::figure_of(program);
    if (colon == std::string::npos) {
        return figure.text(0).substr(0, cut);
    }
    std::string const rows = argument.substr(colon + 1);
    if (rows.empty()) {
        return figure_table::prompt_of(program);
    }
    return figure_table::prompt_of(program) + rows + "\n" +
           figure.text(std::stoll(rows)).substr(0, cut);
}

std::string json_string(std::string_view text)
{
    std::string quoted = "\"";
    for (char const c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    std::string json = "{";
    for (int k = 1; k < argc; ++k) {
        std::string const argument = argv[k];
        json += (k == 1 ? "\n" : ",\n") + json_string(argument) + ": [";
        std::vector<std::string> const lines = screen_of(written_for(argument));
        for (std::size_t line = 0; line < lines.size(); ++line) {
            json += (line == 0 ? "" : ", ") + json_string(lines[line]);
        }
        json += "]";
    }
    json += "\n}\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}
