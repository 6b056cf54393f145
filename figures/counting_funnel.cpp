// counting_funnel: rows of n, n - 1, ..., 1 cells counting on from 1, behind indents 3i - 1.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Enter your no. of the rows :- ", [](auto& out, int n) {
        // The running value: 1 before the first row, never reset between rows.
        int k = 1;
        for (int i = 1; i <= n; ++i) {
            out.printf("%*s", 3 * i - 1, " ");
            for (int j = n; j >= i; --j) {
                out.printf("%3d", k);
                ++k;
            }
            out.printf("\n");
        }
    });
}
