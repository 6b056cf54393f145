// number_hourglass: mirrored number rows of half-widths n, ..., 2, 1, 2, ..., n.
#include <cstdlib>

#include "figures/mirrored_row.hpp"
#include "frame/frame.hpp"

// Draws the shrinking half down to the single 1, then the growing half, with one cell printer for
// both.
int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        auto const number = [&](int j) { out.printf("%3d", std::abs(j)); };
        for (int i = n; i >= 1; --i) {
            figures::mirrored_row(out, i, number);
        }
        n = n - 1;
        // Starting at 2 keeps the centre row from being drawn twice; n = 3 gives half-widths 3, 2,
        // 1, 2, 3.
        for (int i = 2; i <= n + 1; ++i) {
            figures::mirrored_row(out, i, number);
        }
    });
}
