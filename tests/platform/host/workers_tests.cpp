// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdint.h>

#include <chrono>
#include <thread>

#include "platform/host/workers.h"
#include "platform/platform.h"

namespace {

const int16_t MOST_WORKERS = 16;

struct Piece {
    int runs[MOST_WORKERS];  // how often each worker ran this piece
    int finished;            // workers done, counted as they end
};

void take_part(void *context, int16_t worker)
{
    Piece &piece = *(Piece *)context;
    // Late on purpose: a join that does not wait returns before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(worker == 1 ? 20 : 1));
    __atomic_fetch_add(&piece.runs[worker], 1, __ATOMIC_RELAXED);
    __atomic_fetch_add(&piece.finished, 1, __ATOMIC_RELEASE);
}

// The workers are kept from one piece of work to the next, the pool
// growing and the count shrinking between them: each piece runs once on
// each of workers 1 to count - 1, none other, and joining waits for all.
TEST(WorkersTest, EachPieceRunsOnceOnEachOfItsWorkers)
{
    for (int16_t count : {4, 2, 9, 1, 9, 3, (int)MOST_WORKERS}) {
        set_thread_count(count);
        Piece piece = {};
        platform_start_workers(take_part, &piece);
        platform_join_workers();
        EXPECT_EQ(__atomic_load_n(&piece.finished, __ATOMIC_ACQUIRE), count - 1) << count << " threads";
        for (int16_t w = 0; w < MOST_WORKERS; ++w)
            EXPECT_EQ(piece.runs[w], w >= 1 && w < count ? 1 : 0) << "worker " << w << " of " << count;
    }
    set_thread_count(1);
}

}  // namespace
