// Each CASE_ below is a figure program's main that must not compile, for the
// reason its `// expect:` line names; the build's test list compiles the
// file once per case. With no case selected the file is a complete figure
// program and compiles.
#if defined(CASE_no_catalogue_row)  // expect: no row for this figure program
#define FIGURES_PROGRAM "number_square"
#elif defined(CASE_prompt_for_fixed_figure)  // expect: main passes a prompt, but its row
#define FIGURES_PROGRAM "starred_wedge"
#elif defined(CASE_no_prompt_for_rows)  // expect: main passes no prompt, but its row
#define FIGURES_PROGRAM "number_rhombus"
#define MAIN_PASSES_NO_PROMPT
#else
#define FIGURES_PROGRAM "number_rhombus"
#endif

#include "frame/frame.hpp"

int main(int argc, char** argv)
{
#ifdef MAIN_PASSES_NO_PROMPT
    return frame::run(argc, argv, [](auto& out) { out.printf("\n"); });
#else
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) { out.printf("%d", n); });
#endif
}
