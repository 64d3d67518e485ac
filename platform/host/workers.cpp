// SPDX-License-Identifier: MIT
// The seam's worker threads on the host: plain std::threads, started for one
// piece of work and joined after it.
#include "platform/host/workers.h"

#include <sched.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <thread>
#include <vector>

#include "platform/host/x87_precision.h"
#include "platform/platform.h"

namespace {

int16_t thread_count = 1;  // until the program configures it
std::vector<std::thread> workers;

// glibc gives each thread that first mallocs or frees (a std::thread frees
// its state as it ends) a heap of its own: 128 MiB mapped and partly
// unmapped again, and each unmapping interrupts every core the process
// runs on. Our workers hardly allocate; the one heap serves them all, and a
// small scene's render on every core starts in a third less time.
void share_one_heap()
{
#if defined(__GLIBC__)
    static bool shared;
    if (!shared)
        mallopt(M_ARENA_MAX, 1);
    shared = true;
#endif
}

}  // namespace

int16_t available_cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    int count = CPU_COUNT(&set);
    if (count < 1)
        return 1;
    return (int16_t)(count < MAX_THREADS ? count : MAX_THREADS);
}

bool configure_threads(const char *setting, std::string *error)
{
    if (!setting) {
        thread_count = available_cores();
        return true;
    }
    // Digits only: no sign, no blanks, no leading zero; reading stops after
    // four, so no length of number can overflow.
    const char *p = setting;
    long value = 0;
    while (*p >= '0' && *p <= '9' && p - setting < 4)
        value = value * 10 + (*p++ - '0');
    if (p == setting || *p || setting[0] == '0' || value > MAX_THREADS) {
        *error = "LUMO16_THREADS must be a whole number from 1 to 256, not \"" + std::string(setting) + "\"";
        return false;
    }
    thread_count = (int16_t)value;
    return true;
}

void set_thread_count(int16_t count)
{
    thread_count = count;
}

int16_t platform_thread_count()
{
    return thread_count;
}

void platform_start_workers(void (*work)(void *context, int16_t worker), void *context)
{
    if (thread_count > 1)
        share_one_heap();
    for (int16_t worker = 1; worker < thread_count; ++worker) {
        workers.emplace_back([work, context, worker] {
            use_double_precision();  // each thread rounds as the first one does
            work(context, worker);
        });
    }
}

void platform_join_workers()
{
    for (std::thread &worker : workers)
        worker.join();
    workers.clear();
}
