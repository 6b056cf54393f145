// star_rhombus: a rhombus of mirrored rows showing odd values as numbers, even ones as stars.
#include <cstdlib>

#include "figures/mirrored_row.hpp"
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows: -", [](auto& out, int n) {
        for (int i = 1; i <= 2 * n - 1; ++i) {
            int const m = n >= i ? i : 2 * n - i;
            figures::mirrored_row(out, m, [&](int j) {
                if (j % 2 != 0) {
                    out.printf("%3d", std::abs(j));
                } else {
                    out.printf("%3c", '*');
                }
            });
        }
    });
}
