// binary_stack: flush-left rows of n down to 1 alternating 1 and 0 cells, under a heading.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Enter No.of Rows: ", [](auto& out, int n) {
        out.printf("SECOND METHOD :- \n\n");
        for (int i = n; i >= 1; --i) {
            for (int j = 1; j <= i; ++j) {
                if (j % 2 == 0) {
                    out.printf("%d ", 0);
                } else {
                    out.printf("%d ", 1);
                }
            }
            out.printf("\n");
        }
    });
}
