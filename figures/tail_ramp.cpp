// tail_ramp: rows i, i + 1, ..., n for i = 1 to n, right-aligned on column 43.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            out.printf("%*s", 40 - 3 * (n - i), " ");
            int k = i;
            int j = n;
            while (j >= i) {
                out.printf("%3d", k);
                ++k;
                --j;
            }
            out.printf("\n");
        }
    });
}
