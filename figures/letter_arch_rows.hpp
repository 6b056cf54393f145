// The letter arch, drawn by letter_arch and letter_arch1 alike (they differ
// only in their prompt): rows i = n down to 1, each rising from A to the
// letter 64 + i, repeating it after a gap of (n - i) * 6 blanks, and falling
// back to A, so that every row is 6n columns wide.
#pragma once

namespace figures {

template <class Console>
void letter_arch_rows(Console& out, int n)
{
    for (int i = n; i >= 1; --i) {
        // One signed byte: past 127 the letter goes on at -128 (code 128),
        // past -1 at 0, and back down the same way.
        signed char ch = 64;
        for (int j = 2 * i; j >= 1; --j) {
            if (j == i) {
                if (j != n) {
                    out.printf("%*c", (n - i) * 6, ' ');
                }
            } else if (j > i) {
                ch = static_cast<signed char>(ch + 1);
            } else {
                ch = static_cast<signed char>(ch - 1);
            }
            out.printf("%3c", ch);
        }
        out.printf("\n");
    }
}

}  // namespace figures
