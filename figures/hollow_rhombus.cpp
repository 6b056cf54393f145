// hollow_rhombus: a rhombus of mirrored rows showing only its edge values and centre 1s.
#include <cstdlib>

#include "figures/mirrored_row.hpp"
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "enter the row number....", [](auto& out, int n) {
        for (int i = 1; i <= 2 * n - 1; ++i) {
            int const m = i <= n ? i : 2 * n - i;
            figures::mirrored_row(out, m, [&](int j) {
                if (std::abs(j) == m || j == 1) {
                    out.printf("%3d", std::abs(j));
                } else {
                    out.printf("%*s", 3, " ");
                }
            });
        }
    });
}
