// letter_funnel: shrinking rows of letters from A behind a fixed indent, an empty line after each.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "enter the row numbers.", [](auto& out, int n) {
        for (int i = n; i >= 1; --i) {
            int x = 65;
            out.printf("%*s", 35, " ");
            for (int j = 1; j <= i; ++j) {
                out.printf("%3c", x);
                ++x;
            }
            out.printf("\n\n");
        }
    });
}
