// The step copy's fixture: a figure with the kinds of counter the copy names
// and those it passes over, calls it reports and calls it leaves alone, and
// the statements and tests it reports.
#include "console.hpp"

int main(int argc, char** argv)
{
    // Outside the figure: not reported.
    console out;
    out.printf("%d\n", argc);
    return run(argc, argv, [](auto& out, int n) {
        // Neither is a counter: one is not whole, the other is wider than int.
        double const scale = 1.5;
        long total = 0;
        for (short i = 1; i <= n; ++i) {
            unsigned char const mark = '*';
            out.printf("%c", mark);
            for (int j = i; j >= 1; --j) {
                // This i hides the row's.
                int const i = 2 * j;
                j > 1 ? out.printf("%3d", i) : out.printf("%3d|", i);
            }
            {
                bool const odd = i % 2 != 0;
                out.printf(odd ? "o" : "e");
            }
            total += i;
            // A call over two lines: reported on its first.
            out.printf("%ld %s\n", total,
                       scale > 1 ? "a total that grows faster than the rows" : "slower");
        }
        // Tests of each kind, with bodies outside a block (each made one for
        // its report), an else if that is an if of its own, and a test that
        // changes its counter (reported with the value the test left).
        int m = n;
        while (m-- > 2)
            total += m;
        do
            ++m;
        while (m < 0);
        if (m == 1)
            m = 2;
        else if (m > 1)
            --m;
        else
            out.printf("none");
        // Its test is the compiler's, no step.
        if constexpr (sizeof(short) == 2) total += 2;
        char const last = 'z';
        out.printf("%c\n", last);
        // Declared after every call: seen by none of them.
        int const after = 0;
        static_cast<void>(after);
    });
}
