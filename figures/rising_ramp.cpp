// rising_ramp: rows i, i + 1, ..., 2i - 1 for i = 1 to n, right-aligned on column 40.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            int j = i;
            out.printf("%*s", 40 - 3 * i, " ");
            for (int k = 1; k <= i; ++k) {
                out.printf("%3d", j);
                ++j;
            }
            out.printf("\n");
        }
    });
}
