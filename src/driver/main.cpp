// kalvorin: sensitivities of a process model to its parameters.
#include "driver/program.h"

int main(int argc, char** argv) { return kalvorin::program_main(argc, argv); }
