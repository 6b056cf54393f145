// wrapped_ramp: rows 1, 2, ..., i ending in column 80, set apart only by the screen's wrap.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "enter your no. of the rows ;- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            out.printf("%*s", 80 - 3 * i, " ");
            for (int j = 1; j <= i; ++j) {
                out.printf("%3d", j);
            }
        }
    });
}
