// The host executable: parses the command line and runs the chosen command
// (see HostCommand.h; without a command it starts the phone).
#include "HostCommand.h"

int main(int argc, char** argv)
{
    return run_host(argc, argv);
}
