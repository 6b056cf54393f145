// star_rhombus: a rhombus of mirrored rows showing odd values as numbers, even ones as stars.
#include <cstdlib>

#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows: -", [](auto& out, int n) {
        for (int i = 1; i <= 2 * n - 1; ++i) {
            int const m = n >= i ? i : 2 * n - i;
            // j walks m, ..., 2, 1, -2, ..., -m: its absolute value is the cell's.
            int j = m;
            out.printf("%*s", 40 - 3 * m, " ");
            for (int k = 1; k <= 2 * m - 1; ++k) {
                if (j % 2 != 0) {
                    out.printf("%3d", std::abs(j));
                } else {
                    out.printf("%3c", '*');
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
