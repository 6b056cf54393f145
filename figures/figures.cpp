// figures: the list of the figure programs, one a line, each with what it draws.
#include "frame/frame.hpp"

int main(int argc, char** argv) { return frame::list_figures(argc, argv); }
