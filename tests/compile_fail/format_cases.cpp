// Each CASE_ below is a printf call that must not compile; the build's test
// list compiles the file once per case. With no case selected the file
// compiles, and then every format of the table is used once.
#include "frame/console.hpp"

template <class Console>
void use(Console& out, int i, signed char ch)
{
    out.printf("%d", i);
    out.printf("%2d", i);
    out.printf("%3d", i);
    out.printf("%5d", i);
    out.printf("%d ", i);
    out.printf("%c", i);
    out.printf("%3c", ch);
    out.printf("%*s", i, " ");
    out.printf("%*c", i, ' ');
    out.printf("Rows :- ");
    out.printf("\n\n");

#ifdef CASE_width_not_in_table
    out.printf("%4d", i);
#endif
#ifdef CASE_unknown_conversion
    out.printf("%x", i);
#endif
#ifdef CASE_missing_argument
    out.printf("%3d");
#endif
#ifdef CASE_extra_argument
    out.printf("Rows :- ", i);
#endif
#ifdef CASE_text_for_number
    out.printf("%d", " ");
#endif
#ifdef CASE_floating_point
    out.printf("%d", 1.5);
#endif
#ifdef CASE_indent_text_not_one_character
    out.printf("%*s", i, "ab");
#endif
#ifdef CASE_indent_code_given_as_text
    out.printf("%*c", i, " ");
#endif
#ifdef CASE_indent_width_not_integer
    out.printf("%*s", " ", " ");
#endif
#ifdef CASE_three_arguments
    out.printf("%*s", i, " ", i);
#endif
#ifdef CASE_control_byte_in_text
    out.printf("\x1b[2J");
#endif
#ifdef CASE_bool_argument
    out.printf("%d", true);
#endif
#ifdef CASE_wide_integer
    out.printf("%d", 1LL << 40);
#endif
}

template void use(frame::stream_console&, int, signed char);
template void use(frame::terminal_console&, int, signed char);
