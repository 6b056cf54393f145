// letter_arch: an arch of letters, each row rising from A to its peak and falling back to A.
#include "figures/letter_arch_rows.hpp"
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "Rows :- ",
                      [](auto& out, int n) { figures::letter_arch_rows(out, n); });
}
