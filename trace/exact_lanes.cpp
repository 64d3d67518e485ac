#include "trace/exact_lanes.h"

bool wide_lanes_supported()
{
#if defined(__SSE2__)
    // Before the constructors have run, the CPU's features are read here.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

bool wide_lanes = wide_lanes_supported();
