// Baseline: the growing stack on plain C stdio, one printf call per cell and
// line break.
#include <cstdio>

int main()
{
    std::printf("Enter your no. of the rows :- ");
    int n = 0;
    if (std::scanf("%d", &n) != 1) {
        return 1;
    }
    n = static_cast<short>(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= i; ++j) {
            std::printf("%3d", j);
        }
        std::printf("\n");
    }
    std::getchar();
    return 0;
}
