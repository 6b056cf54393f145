// growing_stack: rows 1, 2, ..., i in three-column cells for i = 1 to n.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Enter your no. of the rows :- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= i; ++j) {
                out.printf("%3d", j);
            }
            out.printf("\n");
        }
    });
}
