// trevask-cli: Trevask's analysis and synthesis from the command line.
#include "cli/commands.h"

int main(int argc, char** argv) { return RunCli(argc, argv); }
