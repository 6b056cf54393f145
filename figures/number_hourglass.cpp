// number_hourglass: mirrored number rows of half-widths n, ..., 2, 1, 2, ..., n.
#include <cstdlib>

#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = n; i >= 1; --i) {
            out.printf("%*s", 40 - 3 * i, " ");
            // j walks i, ..., 2, 1, -2, ..., -i: its absolute value is the cell's.
            int j = i;
            for (int k = 2 * i - 1; k >= 1; --k) {
                out.printf("%3d", std::abs(j));
                if (j == 1) {
                    j = -1;
                }
                --j;
            }
            out.printf("\n");
        }
        n = n - 1;
        for (int i = 2; i <= n + 1; ++i) {
            out.printf("%*s", 40 - 3 * i, " ");
            int j = i;
            for (int k = 2 * i - 1; k >= 1; --k) {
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
