// countdown_stack: rows i, i - 1, ..., 1 in three-column cells for i = n down to 1.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = n; i >= 1; --i) {
            for (int j = i; j >= 1; --j) {
                out.printf("%3d", j);
            }
            out.printf("\n");
        }
    });
}
