// tail_stack: rows i, i + 1, ..., n in three-column cells for i = 1 to n.
#include "frame/frame.hpp"

int main()
{
    return frame::run("Rows :- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            for (int j = i; j <= n; ++j) {
                out.printf("%3d", j);
            }
            out.printf("\n");
        }
    });
}
