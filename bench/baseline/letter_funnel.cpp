// Baseline: the letter funnel on plain C stdio, one printf call per indent,
// cell and line break.
#include <cstdio>

int main()
{
    std::printf("enter the row numbers.");
    int n = 0;
    if (std::scanf("%d", &n) != 1) {
        return 1;
    }
    n = static_cast<short>(n);
    for (int i = n; i >= 1; --i) {
        int x = 65;
        std::printf("%*s", 35, " ");
        for (int j = 1; j <= i; ++j) {
            std::printf("%3c", static_cast<unsigned char>(x));
            ++x;
        }
        std::printf("\n\n");
    }
    std::getchar();
    return 0;
}
