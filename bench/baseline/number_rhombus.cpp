// Baseline: the number rhombus on plain C stdio, one printf call per indent,
// cell and line break, as a straightforward build of the same loops would do.
#include <cstdio>
#include <cstdlib>

int main()
{
    std::printf("Rows :- ");
    int n = 0;
    if (std::scanf("%d", &n) != 1) {
        return 1;
    }
    n = static_cast<short>(n);
    for (int i = 1; i <= 2 * n - 1; ++i) {
        int const m = n >= i ? i : 2 * n - i;
        std::printf("%*s", 40 - 3 * m, " ");
        int j = m;
        for (int k = 1; k <= 2 * m - 1; ++k) {
            std::printf("%3d", std::abs(j));
            if (j == 1) {
                j = -1;
            }
            --j;
        }
        std::printf("\n");
    }
    std::getchar();
    return 0;
}
