// falling_stack: rows n, n - 1, ..., i in two-column cells for i = 1 to n.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "how many rows you have ? :- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            for (int j = n; j >= i; --j) {
                out.printf("%2d", j);
            }
            out.printf("\n");
        }
    });
}
