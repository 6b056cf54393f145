// number_funnel: mirrored number rows of half-widths n, n - 1, ..., 1.
#include <cstdlib>

#include "figures/mirrored_row.hpp"
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "enter the row number.....", [](auto& out, int n) {
        for (int i = n; i >= 1; --i) {
            figures::mirrored_row(out, i, [&](int j) { out.printf("%3d", std::abs(j)); });
        }
    });
}
