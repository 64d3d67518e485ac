// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace {

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
std::string flags_of_mapping_at(const void *address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    uintptr_t a = (uintptr_t)address;
    while (std::getline(smaps, line)) {
        unsigned long lo, hi;
        if (sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2)
            inside = a >= lo && a < hi;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "";
}

bool has_flag(const std::string &flags, const char *flag)
{
    std::istringstream words(flags);
    for (std::string word; words >> word;)
        if (word == flag)
            return true;
    return false;
}

// A scene file of some hundred KiB: the heap blocks that follow lie in
// memory marked for huge pages ("hg"). The hint once left out every block
// it relied on, and the heap stayed in small pages without a word.
TEST(HeapHintTest, ALargeSceneFilesHeapIsMarkedForHugePages)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "malloc is not glibc's brk heap here";
#endif
    if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0 || access("/proc/self/smaps", R_OK) != 0)
        GTEST_SKIP() << "no transparent huge pages in this kernel, or no smaps to tell";
    FILE *scene = tmpfile();
    ASSERT_TRUE(scene);
    std::string line = "s 1.25 2.5 -3.75  0.5  0.2 0.4 1  20 0.5\n";
    for (int i = 0; i < 10000; ++i)
        fputs(line.c_str(), scene);
    fflush(scene);
    rewind(scene);
    platform_ready_heap_for(scene);
    const size_t BLOCK = 1 << 20;
    char *block = (char *)malloc(BLOCK);
    ASSERT_TRUE(block);
    std::string flags = flags_of_mapping_at(block + BLOCK / 2);
    EXPECT_TRUE(has_flag(flags, "hg")) << flags;
    free(block);
    // The scene itself is read as before.
    char first[64];
    ASSERT_TRUE(fgets(first, sizeof first, scene));
    EXPECT_EQ(std::string(first), line);
    fclose(scene);
}

}  // namespace
