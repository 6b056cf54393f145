// compact_stack: rows 1, 2, ..., i run together for i = n down to 1.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Enter your no. of the rows :-", [](auto& out, int n) {
        for (int i = n; i >= 1; --i) {
            for (int j = 1; j <= i; ++j) {
                out.printf("%d", j);
            }
            out.printf("\n");
        }
    });
}
