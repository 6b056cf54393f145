// letter_arch: an arch of letters, each row rising from A to its peak and falling back to A.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = n; i >= 1; --i) {
            // One signed byte: past 127 the letter goes on at -128 (code 128),
            // past -1 at 0, and back down the same way.
            signed char ch = 64;
            for (int j = 2 * i; j >= 1; --j) {
                if (j == i) {
                    if (j != n) {
                        out.printf("%*c", (n - i) * 6, ' ');
                    }
                } else if (j > i) {
                    ch = static_cast<signed char>(ch + 1);
                } else {
                    ch = static_cast<signed char>(ch - 1);
                }
                out.printf("%3c", ch);
            }
            out.printf("\n");
        }
    });
}
