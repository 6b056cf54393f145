// Baseline: the countdown rows on plain C stdio, one printf call per cell and
// line break.
#include <cstdio>

int main()
{
    std::printf("\nenter any no...\n");
    int n = 0;
    if (std::scanf("%d", &n) != 1) {
        return 1;
    }
    n = static_cast<short>(n);
    int x = 0;
    for (int i = 1; i <= n; ++i) {
        if (i == 1) {
            x = 0;
        } else {
            x += i;
        }
        int v = x;
        for (int j = 1; j <= i; ++j) {
            std::printf("%5d", v);
            --v;
        }
        std::printf("\n\n");
    }
    std::getchar();
    return 0;
}
