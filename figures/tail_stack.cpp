// tail_stack: rows i, i + 1, ..., n in three-column cells for i = 1 to n.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            for (int j = i; j <= n; ++j) {
                out.printf("%3d", j);
            }
            out.printf("\n");
        }
    });
}
