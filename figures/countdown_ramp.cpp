// countdown_ramp: rows i, i - 1, ..., 1 run together, right-aligned on column 40.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows ;- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            out.printf("%*s", 40 - i, " ");
            for (int j = i; j >= 1; --j) {
                out.printf("%d", j);
            }
            out.printf("\n");
        }
    });
}
