// What the step copy's fixture takes from the frame, in its shape: a console
// whose printf the figure calls, handed to the figure with the row count.
#pragma once

struct console {
    int printf(char const* format, ...);
};

template <class Figure>
int run(int argc, char** argv, Figure figure)
{
    console out;
    figure(out, argc > 1 ? argv[1][0] - '0' : 3);
    return 0;
}

// Not the figure's, though the dump of main takes it for its name: a call of
// a lambda here is never reported, nor read as a place in the figure.
inline void remainder_of(console& out)
{
    [&out] { out.printf("%d", 0); }();
}
