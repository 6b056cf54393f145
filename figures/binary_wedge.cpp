// binary_wedge: flush-left rows of 1 to n cells of 0 and 1, under a heading.
#include "frame/frame.hpp"

// Opens each row with a cell set by the row number's parity, fills it with 1s and closes it with a
// 0.
int main(int argc, char** argv)
{
    return frame::run(argc, argv, "enter your no. :- ", [](auto& out, int n) {
        out.printf("SECOND METHOD :- \n\n");
        for (int i = 1; i <= n; ++i) {
            if (i % 2 == 0) {
                out.printf("1 ");
            } else {
                out.printf("0 ");
            }
            // Row 1 skips this loop, so its lone 0 comes from the parity branch; row 4 reads 1 1 1
            // 0.
            for (int j = 2; j <= i; ++j) {
                if (j == i) {
                    out.printf("0 ");
                } else {
                    out.printf("1 ");
                }
            }
            out.printf("\n");
        }
    });
}
