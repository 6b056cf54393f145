// letter_steps: growing rows of letters run together, each starting one letter later.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Enter No.of Rows:", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            out.printf("%*s", 40, " ");
            for (int j = i; j < 2 * i; ++j) {
                out.printf("%c", j + 64);
            }
            out.printf("\n");
        }
    });
}
