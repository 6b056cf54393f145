// Writes one short manual page per figure program, from the catalogue of the
// figures (frame/catalogue.hpp), into a directory:
//
//   man_pages DIR     writes DIR/<program>.6 for every figure program
//
// Each page's NAME line is "<program> \- <summary>", the program's own
// summary, so that whatis and apropos tell the programs apart; the page
// points to figures(6), which describes them all. Run at build time, on the
// machine that builds (a cross build makes no pages).
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "frame/catalogue.hpp"

namespace {

// Text for roff: a hyphen is a minus sign (the catalogue's hyphens are
// minus signs and parts of words, both set as \- as in figures(6)), and a
// backslash prints as itself.
std::string roff(std::string_view text)
{
    std::string out;
    for (char const c : text) {
        if (c == '-') {
            out += "\\-";
        } else if (c == '\\') {
            out += "\\e";
        } else {
            out += c;
        }
    }
    return out;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string page(frame::figure_program const& p)
{
    std::string const name(p.name);
    std::string const summary = roff(p.summary);
    std::string text =
        ".\\\" Written at build time from the catalogue of the figures; the whole\n"
        ".\\\" description of the programs is figures(6).\n"
        ".TH " +
        upper(name) +
        " 6 \"\" \"text\\-figures\" \"Games Manual\"\n"
        ".nh\n"
        ".SH NAME\n" +
        name + " \\- " + summary +
        "\n"
        ".SH SYNOPSIS\n"
        ".B " +
        name + "\n";
    if (p.asks_rows) {
        text += ".RI [ ROWS ]\n";
    }
    text += ".br\n.B " + name +
            "\n"
            ".BR \\-\\-help \" | \" \\-\\-version\n"
            ".SH DESCRIPTION\n"
            ".B " +
            name + "\ndraws " + summary + ".\n";
    text += p.asks_rows
                ? "Run without arguments, it clears the screen, asks for the number of rows,\n"
                  "draws the figure and waits for one key; given\n"
                  ".I ROWS\n"
                  "it only draws the figure for that many rows.\n"
                : "It clears the screen, draws the figure and waits for one key; it asks\n"
                  "nothing.\n";
    text += p.asks_rows ? ".B \\-\\-help\nshows its prompt and its figure for 3 rows.\n"
                        : ".B \\-\\-help\nshows its figure.\n";
    text +=
        ".PP\n"
        "Its prompt, its command line in full, how it behaves on a terminal and\n"
        "through a pipe, its exit status and the environment it uses are described\n"
        "in\n"
        ".BR figures (6),\n"
        "the manual page of all the text figures.\n"
        ".SH SEE ALSO\n"
        ".BR figures (6)\n";
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: man_pages DIR\n", stderr);
        return 2;
    }
    std::string const dir = argv[1];
    for (auto const& p : frame::figure_programs()) {
        std::string const path = dir + "/" + std::string(p.name) + ".6";
        std::ofstream out(path, std::ios::binary);
        out << page(p);
        out.close();
        if (!out) {
            std::fprintf(stderr, "man_pages: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
