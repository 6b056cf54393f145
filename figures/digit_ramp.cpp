// digit_ramp: rows i, i + 1, ..., n run together for i = n down to 1, behind 40 + i - 1 spaces.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Enter your no. ", [](auto& out, int n) {
        for (int i = n; i >= 1; --i) {
            out.printf("%*s", 40, " ");
            for (int k = 1; k < i; ++k) {
                out.printf(" ");
            }
            for (int j = i; j <= n; ++j) {
                out.printf("%d", j);
            }
            out.printf("\n");
        }
    });
}
