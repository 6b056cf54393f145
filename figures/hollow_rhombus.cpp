// hollow_rhombus: a rhombus of mirrored rows showing only its edge values and centre 1s.
#include <cstdlib>

#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "enter the row number....", [](auto& out, int n) {
        for (int i = 1; i <= 2 * n - 1; ++i) {
            int const l = i <= n ? i : 2 * n - i;
            // j walks l, ..., 2, 1, -2, ..., -l: its absolute value is the cell's.
            int j = l;
            out.printf("%*s", 40 - 3 * l, " ");
            for (int k = 1; k <= 2 * l - 1; ++k) {
                if (std::abs(j) == l || j == 1) {
                    out.printf("%3d", std::abs(j));
                } else {
                    out.printf("%*s", 3, " ");
                }
                if (j == 1) {
                    j = -1;
                }
                --j;
            }
            out.printf("\n");
        }
    });
}
