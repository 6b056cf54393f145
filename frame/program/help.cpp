/*
 * Builds the --help text of a program as one buffer and returns it, writing nothing itself. The
 * kind of program picks the usage line, the description, the options and the exit statuses, while
 * the invocation supplies the summary, the control-code note and the manual page's name. A sample
 * of the program's output, when there is one, is first broken into lines as the screen would wrap
 * it.
 */
#include "frame/program/help.hpp"

#include <string_view>

#include "frame/console.hpp"
#include "frame/program/message.hpp"
#include "frame/text/text_buffer.hpp"

namespace frame::detail {

namespace {

// The bytes as the 80-column screen shows them, as lines of text.
text_buffer screen_lines(std::string_view bytes)
{
    // Every byte counts as one column, since the sample holds the figure's single-byte codes.
    constexpr int columns = terminal_console::screen_columns;
    text_buffer lines;
    int column = 0;
    for (char const c : bytes) {
        lines += c;
        if (c == '\n') {
            column = 0;
        } else if (++column == columns) {
            // The wrap comes at once when the line is full, so 80 letters followed by a line feed
            // give the line and then an empty one.
            lines += '\n';
            column = 0;
        }
    }
    // Closes an unfinished last line; an empty sample, or one that ended in a line feed or a wrap,
    // gets nothing more.
    if (column != 0) {
        lines += '\n';
    }
    return lines;
}

}  // namespace

text_buffer help_text(kind k, invocation const& given, std::string_view sample)
{
    // The name it was started under, as in every message of the frame.
    text_buffer const name = shown_name();
    text_buffer text = "Usage: " + name;
    text += k == kind::asks_rows ? " [ROWS]\n" : k == kind::list ? " [--draw=ROWS]\n" : "\n";
    text += "  or:  " + name + " OPTION\n";
    // The list's summary is a string literal joined in by the preprocessor; the others bring
    // theirs in the invocation, and an empty one leaves the sentence out.
    if (k == kind::list) {
        text += "List " FIGURES_LISTING_SUMMARY ".\n";
    } else if (!given.summary.empty()) {
        text += "Draw ";
        text += given.summary;
        text += ".\n";
    }
    if (!sample.empty()) {
        // The caller must have made the sample with help_sample_rows, as the heading states that
        // number.
        text += k == kind::asks_rows ? "\nIts prompt, answered with " + decimal(help_sample_rows) +
                                           ", and its figure:\n\n"
                                     : text_buffer("\nIts figure:\n\n");
        text += screen_lines(sample);
    }
    text += '\n';
    // There is no default: a new kind needs a case here and in the exit statuses below, or its
    // help lacks both parts.
    switch (k) {
    case kind::asks_rows:
        text +=
            "Without ROWS: clear the screen, ask for the number of rows n, read it from\n"
            "standard input, draw the figure, and wait for one key.\n"
            "With ROWS: draw the figure for ROWS rows and end; no clear, no prompt, no\n"
            "read, no key wait. ROWS is a whole number from -32768 to 32767, with an\n"
            "optional sign; 0 or less draws no rows.\n"
            "Through a file or a pipe nothing is cleared and the figure's character codes\n"
            "are written as raw bytes";
        // Finishes the sentence that the text above leaves open after "raw bytes".
        text += given.writes_control_codes ? ": the figure of many rows writes control codes\n"
                                             "(0-31, 127, 128-159) among its letters.\n"
                                           : ".\n";
        break;
    case kind::fixed_figure:
        text +=
            "Clear the screen, draw the figure, and wait for one key. It takes no\n"
            "operand and reads no row count.\n"
            "Through a file or a pipe nothing is cleared and the figure is plain text.\n";
        break;
    case kind::list:
        text +=
            "Run a program by its name to draw its figure.\n"
            "With --draw=ROWS: draw every figure for ROWS rows instead, one after\n"
            "another, each under its name, in the list's order; starred_wedge draws its\n"
            "five rows. Each is drawn by its program, run from the directory of this\n"
            "program's own file. Nothing is cleared or read, and no key is awaited.\n";
        break;
    }
    // The list has its own copy because --draw=ROWS is longer and moves the column of descriptions
    // to the right.
    text += k == kind::list ? "\n"
                              "      --draw=ROWS  draw every figure for ROWS rows\n"
                              "      --help       display this help and exit\n"
                              "      --version    output version information and exit\n"
                            : "\n"
                              "      --help     display this help and exit\n"
                              "      --version  output version information and exit\n";
    text += "\nExit status:\n";
    switch (k) {
    case kind::asks_rows:
        text +=
            " 0  the figure was drawn (for 0 or fewer rows too)\n"
            " 1  no row count was entered, or standard output could not be written\n";
        break;
    case kind::fixed_figure:
        text +=
            " 0  the figure was drawn\n"
            " 1  standard output could not be written\n";
        break;
    case kind::list:
        text +=
            " 0  the list, or every figure, was written\n"
            " 1  standard output could not be written, or a program could not draw\n";
        break;
    }
    // Status 2 is common to all kinds: read_command_line ends with it when ROWS is not a number or
    // out of range.
    text += " 2  the command line was wrong\n\nFull documentation: man ";
    // The manual page goes by the name the program was built under, so a renamed program shows its
    // new name in the usage lines and still points to the right page.
    text += given.built_as;
    return text + "\n";
}

}  // namespace frame::detail
