// trevask-cli: Trevask's analysis and synthesis from the command line.
#include <csignal>

#include "cli/commands.h"

int main(int argc, char** argv)
{
    // A write past the file size limit (ulimit -f) then fails with EFBIG, reported as "file too
    // large" like any failed write and cleaned up like one, instead of the signal ending the
    // program with half its files in place.
    std::signal(SIGXFSZ, SIG_IGN);
    return RunCli(argc, argv);
}
