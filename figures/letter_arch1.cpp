// letter_arch1: the letter arch of letter_arch, asked for with its own prompt.
#include "figures/letter_arch_rows.hpp"
#include "frame/frame.hpp"

int main(int argc, char** argv)
{
    return frame::run(argc, argv, "enter row number.....",
                      [](auto& out, int n) { figures::letter_arch_rows(out, n); });
}
