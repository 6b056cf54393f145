// number_rhombus: mirrored number rows of half-widths 1, 2, ..., n, ..., 2, 1.
#include <cstdlib>

#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = 1; i <= 2 * n - 1; ++i) {
            int const m = n >= i ? i : 2 * n - i;
            out.printf("%*s", 40 - 3 * m, " ");
            // j walks m, ..., 2, 1, -2, ..., -m: its absolute value is the cell's.
            int j = m;
            for (int k = 1; k <= 2 * m - 1; ++k) {
                out.printf("%3d", std::abs(j));
                if (j == 1) {
                    j = -1;
                }
                --j;
            }
            out.printf("\n");
        }
    });
}
