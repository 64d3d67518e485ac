// SPDX-License-Identifier: MIT
#include <stdlib.h>

#include "app/program.h"
#include "platform/platform.h"

int main(int argc, char **argv)
{
    platform_open_standard_streams();
    // exit() rather than return: in the browser, main has been suspended and
    // resumed by then, and only exit() still ends the run with its status.
    exit(run_program(argc, argv));
}
