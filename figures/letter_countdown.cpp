// letter_countdown: growing rows of letters counting down to A, lined up on the right.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Enter No.of Rows: ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            out.printf("%*s", 40 - 3 * i, " ");
            for (int j = i; j >= 1; --j) {
                out.printf("%3c", j + 64);
            }
            out.printf("\n");
        }
    });
}
