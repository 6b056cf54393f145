// countdown_rows: 0, 1, 2, ... in rows of 1, 2, ..., n five-column cells, each row counting down.
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "\nenter any no...\n", [](auto& out, int n) {
        int x = 0;
        for (int i = 1; i <= n; ++i) {
            if (i == 1) {
                x = 0;
            } else {
                x = x + i;
            }
            int v = x;
            for (int j = 1; j <= i; ++j) {
                out.printf("%5d", v);
                --v;
            }
            out.printf("\n\n");
        }
    });
}
