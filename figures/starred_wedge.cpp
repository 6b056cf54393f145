// starred_wedge: a fixed five-row triangle of row numbers bordered with asterisks.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, [](auto& out) {
        for (int i = 1; i <= 5; ++i) {
            for (int j = 5; j >= 1; --j) {
                if (i < j) {
                    out.printf(" ");
                } else if (j == 5 || j == 1) {
                    out.printf(" *");
                } else {
                    out.printf("%2d", i);
                }
            }
            out.printf("\n");
        }
    });
}
