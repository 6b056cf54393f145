// The figure programs from the catalogue, one a line, or with --draw=ROWS
// every figure, each drawn by its own program.
#include "frame/program/listing.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frame/catalogue.hpp"
#include "frame/platform/platform.hpp"
#include "frame/program/command_line.hpp"
#include "frame/program/figure_output.hpp"
#include "frame/program/help.hpp"
#include "frame/program/message.hpp"
#include "frame/program/program.hpp"
#include "frame/text/text_buffer.hpp"

namespace frame::detail {

namespace {

int write_list()
{
    std::size_t width = 0;
    for (auto const& program : figure_programs()) {
        width = std::max(width, program.name.size());
    }
    text_buffer list;
    for (auto const& program : figure_programs()) {
        list += program.name;
        list.append(width + 2 - program.name.size(), ' ');
        list += program.summary;
        list += '\n';
    }
    return write_out(list);
}

// Writes bytes as a figure writes them, code by code: on a terminal the
// console shows them as the program that drew them would show them there.
void write_codes(output const& where, std::string_view bytes)
{
    draw_on(where, [bytes](auto& out) {
        for (char const c : bytes) {
            out.printf("%c", static_cast<int>(static_cast<unsigned char>(c)));
        }
    });
}

// What a program writes, passed on to standard output as it comes.
struct relay {
    output const* where;
    char last = '\n';  // the last byte passed on

    static void take(void* self, char const* data, std::size_t size)
    {
        auto& it = *static_cast<relay*>(self);
        write_codes(*it.where, std::string_view(data, size));
        it.last = data[size - 1];
    }
};

// The file of the program drawing, while one draws, for the messages.
text_buffer const* drawing_path = nullptr;

// Every figure for `rows` rows, in the catalogue's order, each under its
// name, an empty line before every name but the first. Each program runs
// from this program's own directory with the row count as its operand (the
// fixed figure with none), standard input from the null device and standard
// output into a pipe, which goes on to standard output as a figure would.
int draw_figures(int rows)
{
    if (std::string_view const why = platform::no_other_programs(); !why.empty()) {
        complain(why);
        return 1;
    }
    text_buffer const directory = platform::program_directory();
    if (directory.empty()) {
        complain("cannot find the directory that holds this program");
        return 1;
    }
    text_buffer const rows_text = decimal(rows);
    figure_output out;
    // A failed write of standard output ends the program, once the program
    // drawing has ended too (stopped, when it does not end by itself): the
    // messages, and status 1.
    set_write_error_stop([](int error_number) {
        flush_output_before_messages(nullptr, nullptr);
        text_buffer const stopped = platform::end_running_program();
        complain(write_error_message(error_number));
        if (!stopped.empty() && drawing_path != nullptr) {
            complain(quoted(*drawing_path) + ": " + stopped);
        }
        std::exit(1);
    });
    int status = 0;
    bool first = true;
    for (auto const& program : figure_programs()) {
        text_buffer name(program.name);
        write_codes(out.where(), (first ? "" : "\n") + name + "\n");
        first = false;
        text_buffer const path = directory + name;
        text_buffer argument = rows_text;
        char* argv[] = {name.data(), program.asks_rows ? argument.data() : nullptr, nullptr};
        // The name, and what the stream holds of the figures before it, is
        // out while the program runs: what it says on standard error, which
        // may be the same file, comes after them.
        out.finish();
        relay passed{&out.where()};
        drawing_path = &path;
        text_buffer const failure =
            platform::run_collecting(path.c_str(), argv, &relay::take, &passed);
        drawing_path = nullptr;
        // A figure whose last row has no line break gets one.
        terminal_console const* const screen = out.screen();
        if (screen != nullptr ? screen->column() != 0 : passed.last != '\n') {
            write_codes(out.where(), "\n");
        }
        if (!failure.empty()) {
            out.hand_over();
            complain(quoted(path) + ": " + failure);
            status = 1;
        }
    }
    out.finish();
    return status;
}

}  // namespace

int list_figures(invocation const& given)
{
    request const asked = read_command_line(given, kind::list);
    switch (asked.what) {
    case request::action::help: return write_out(help_text(kind::list, given, {}));
    case request::action::end: return asked.status;
    case request::action::draw: return draw_figures(asked.rows);
    case request::action::interactive: break;
    }
    return write_list();
}

}  // namespace frame::detail
