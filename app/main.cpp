#include "app/program.h"
#include "platform/platform.h"

int main(int argc, char **argv)
{
    platform_open_standard_streams();
    return run_program(argc, argv);
}
