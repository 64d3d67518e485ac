// SPDX-License-Identifier: MIT
// The seam's worker threads on the host: started for the first piece of
// work and kept, parked, for the next (the index build's, then each
// render's). In a virtual machine a thread's start and end cost the caller
// some 30 us. And a std::thread frees its state as it ends, and glibc gives
// each thread that first allocates or frees a heap of its own: 128 MiB
// mapped and partly unmapped, each unmapping interrupting every core the
// process runs on. Threads ended after each piece cost a small scene's
// render on fifteen cores a third of its time; parked ones allocate nothing.
#include "platform/host/workers.h"

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/host/x87_precision.h"
#include "platform/platform.h"

namespace {

int16_t thread_count = 1;  // until the program configures it

// Workers are numbered 1 up, the caller being 0. (Started by one another,
// as a tree, they took longer: the caller starts them all.)
struct WorkerPool {
    std::mutex lock;
    std::condition_variable wake;      // a new piece of work
    std::condition_variable finished;  // its last worker is done
    uint32_t piece;                    // counts the pieces of work handed out
    void (*work)(void *context, int16_t worker);
    void *context;
    int16_t taking_part;  // workers 1 to taking_part - 1 run the piece
    int16_t busy;         // of those, still running it
    int16_t started;      // workers 1 to started are running or parked
};

// Never freed: parked workers wait on it until the process ends.
WorkerPool *pool;

void run_worker(int16_t worker)
{
    use_double_precision();  // each thread rounds as the first one does
    uint32_t done;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        done = pool->piece - 1;  // started for the piece now handed out
    }
    for (;;) {
        std::unique_lock<std::mutex> hold(pool->lock);
        pool->wake.wait(hold, [&] { return pool->piece != done; });
        done = pool->piece;
        void (*work)(void *, int16_t) = pool->work;
        void *context = pool->context;
        bool part = worker < pool->taking_part;
        hold.unlock();
        if (!part)
            continue;
        work(context, worker);
        hold.lock();
        if (--pool->busy == 0)
            pool->finished.notify_all();
    }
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
    if (thread_count <= 1)
        return;
    if (!pool)
        pool = new WorkerPool();
    int16_t first_new, last_new;  // the workers to start
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        pool->work = work;
        pool->context = context;
        pool->taking_part = thread_count;
        pool->busy = (int16_t)(thread_count - 1);
        ++pool->piece;
        first_new = (int16_t)(pool->started + 1);
        last_new = (int16_t)(thread_count - 1);
        if (last_new > pool->started)
            pool->started = last_new;
    }
    pool->wake.notify_all();
    for (int16_t w = first_new; w <= last_new; ++w)
        std::thread(run_worker, w).detach();
}

void platform_join_workers()
{
    if (!pool)
        return;
    std::unique_lock<std::mutex> hold(pool->lock);
    pool->finished.wait(hold, [] { return pool->busy == 0; });
}
