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

#if defined(__SSE2__)
bool wide_lanes = wide_lanes_supported();
#else
bool wide_lanes = false;  // no start-up code for what can never be
#endif
