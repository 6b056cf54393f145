// number_pyramid: mirrored number rows of half-widths 1, 2, ..., n.
#include <cstdlib>

#include "figures/mirrored_row.hpp"
#include "frame/frame.hpp"

// Widens the mirrored row by one cell on each side per step.
int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {
        for (int i = 1; i <= n; ++i) {
            // The right half arrives negative: 3, 2, 1, -2, -3 prints as 3 2 1 2 3.
            figures::mirrored_row(out, i, [&](int j) { out.printf("%3d", std::abs(j)); });
        }
    });
}
