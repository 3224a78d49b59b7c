// LocalAlloc and friends: zero-fill, sizes, reallocation, freeing foreign
// blocks, and the allocation fault seam.
#include <gtest/gtest.h>
#include <windows.h>

#include <kernel/FaultInjection.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

class MemoryTest : public testing::Test {
protected:
    void TearDown() override { Kernel::clear_allocation_faults(); }
};

TEST_F(MemoryTest, LptrZeroFillsAndKnowsItsSize)
{
    for (SIZE_T size : { SIZE_T(0), SIZE_T(1), SIZE_T(100), SIZE_T(1 << 20) }) {
        auto* block = static_cast<unsigned char*>(LocalAlloc(LPTR, size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(LocalSize(block), size);
        for (SIZE_T i = 0; i < size; ++i)
            ASSERT_EQ(block[i], 0) << size << " at " << i;
        EXPECT_EQ(LocalFree(block), nullptr);
    }
}

TEST_F(MemoryTest, ReallocKeepsContentsAndZeroFillsGrowth)
{
    auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, 16));
    ASSERT_NE(block, nullptr);
    memcpy(block, "0123456789abcdef", 16);
    auto* grown = static_cast<char*>(LocalReAlloc(block, 4096, LMEM_MOVEABLE | LMEM_ZEROINIT));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(memcmp(grown, "0123456789abcdef", 16), 0);
    for (int i = 16; i < 4096; ++i)
        ASSERT_EQ(grown[i], 0) << i;
    EXPECT_EQ(LocalSize(grown), 4096u);
    auto* shrunk = static_cast<char*>(LocalReAlloc(grown, 8, 0));
    EXPECT_EQ(shrunk, grown); // shrinking never moves
    EXPECT_EQ(LocalSize(shrunk), 8u);
    EXPECT_EQ(memcmp(shrunk, "01234567", 8), 0);
    EXPECT_EQ(LocalFree(shrunk), nullptr);
}

TEST_F(MemoryTest, AFixedBlockDoesNotMoveWithoutMoveable)
{
    void* block = LocalAlloc(LMEM_FIXED, 16);
    SetLastError(0);
    void* moved = LocalReAlloc(block, 1 << 20, LMEM_ZEROINIT);
    EXPECT_EQ(moved, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(LocalSize(block), 16u); // the block is unchanged and still ours
    LocalFree(block);
}

TEST_F(MemoryTest, ForeignAndFreedBlocksFailCleanly)
{
    int on_stack = 0;
    SetLastError(0);
    EXPECT_EQ(LocalFree(&on_stack), &on_stack);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LocalFree(nullptr), nullptr);

    void* block = LocalAlloc(LPTR, 8);
    EXPECT_EQ(LocalFree(block), nullptr);
    EXPECT_EQ(LocalFree(block), block); // a double free is refused, not a crash
    EXPECT_EQ(LocalSize(block), 0u);
    EXPECT_EQ(LocalReAlloc(block, 16, LMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// Many blocks at once, freed in a scattered order: each keeps its own size
// and stays ours until freed, whatever was freed around it.
TEST_F(MemoryTest, ManyBlocksKeepTheirSizesWhileOthersAreFreed)
{
    constexpr size_t count = 20000;
    std::vector<void*> blocks(count);
    for (size_t i = 0; i < count; ++i) {
        blocks[i] = LocalAlloc(LMEM_FIXED, i % 97 + 1);
        ASSERT_NE(blocks[i], nullptr);
    }
    std::vector<bool> freed(count, false);
    for (size_t step = 0; step < count; step += 2) {
        size_t i = (step * 7919) % count;
        if (freed[i])
            continue;
        ASSERT_EQ(LocalFree(blocks[i]), nullptr) << i;
        freed[i] = true;
    }
    for (size_t i = 0; i < count; ++i) {
        if (freed[i])
            continue;
        ASSERT_EQ(LocalSize(blocks[i]), i % 97 + 1) << i;
        ASSERT_EQ(LocalFree(blocks[i]), nullptr) << i;
    }
}

// A read loop frees a buffer and allocates the next one: whether the heap
// hands the same memory back or not, the new block is zero-filled when asked,
// knows its own size, and the freed one stays refused.
TEST_F(MemoryTest, ABlockFreedAndAllocatedAgainIsANewBlock)
{
    struct Case {
        char const* name;
        SIZE_T first;
        SIZE_T second;
    };
    static const Case cases[] = {
        { "same size", 350, 350 },
        { "smaller", 350, 40 },
        { "larger", 40, 350 },
        { "past the kept room", 100, 8192 },
        { "from a large block", 8192, 100 },
        { "to zero bytes", 64, 0 },
    };
    for (auto const& c : cases) {
        auto* first = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, c.first));
        ASSERT_NE(first, nullptr) << c.name;
        std::memset(first, 0xA5, c.first);
        ASSERT_EQ(LocalFree(first), nullptr) << c.name;
        auto* second = static_cast<unsigned char*>(LocalAlloc(LPTR, c.second));
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(LocalSize(second), c.second) << c.name;
        for (SIZE_T i = 0; i < c.second; ++i)
            ASSERT_EQ(second[i], 0) << c.name << " at " << i;
        if (second != first) {
            SetLastError(0);
            EXPECT_EQ(LocalFree(first), first) << c.name;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << c.name;
        }
        auto* grown = static_cast<unsigned char*>(LocalReAlloc(second, c.second + 1000, LMEM_MOVEABLE));
        ASSERT_NE(grown, nullptr) << c.name;
        EXPECT_EQ(LocalSize(grown), c.second + 1000) << c.name;
        EXPECT_EQ(LocalFree(grown), nullptr) << c.name;
        EXPECT_EQ(LocalFree(grown), grown) << c.name;
    }
}

// A block may be freed by another thread than the one that allocated it:
// once freed it is refused on both.
TEST_F(MemoryTest, ABlockFreedOnAnotherThreadIsRefusedEverywhere)
{
    void* block = LocalAlloc(LMEM_FIXED, 200);
    ASSERT_NE(block, nullptr);
    HLOCAL freed_there = block;
    HLOCAL again_there = nullptr;
    std::thread other([&] {
        freed_there = LocalFree(block);
        again_there = LocalFree(block);
        // The other thread's next block of the same size works as usual.
        void* next = LocalAlloc(LPTR, 200);
        EXPECT_EQ(LocalSize(next), 200u);
        LocalFree(next);
    });
    other.join();
    EXPECT_EQ(freed_there, nullptr);
    EXPECT_EQ(again_there, block);
    EXPECT_EQ(LocalSize(block), 0u);
    EXPECT_EQ(LocalFree(block), block);
}

// Threads allocating and freeing at once share one block table: every
// block keeps its own size and is freed exactly once.
TEST_F(MemoryTest, ThreadsAllocatingAtOnceKeepEveryBlockApart)
{
    constexpr int thread_count = 4;
    constexpr int rounds = 20000;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(thread_count, 0);
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([t, &mismatches] {
            std::vector<void*> held;
            for (int i = 0; i < rounds; ++i) {
                SIZE_T size = SIZE_T((i * 31 + t * 7) % 500 + 1);
                void* block = LocalAlloc(LMEM_FIXED, size);
                if (!block || LocalSize(block) != size)
                    ++mismatches[t];
                held.push_back(block);
                if (held.size() > 64) {
                    if (LocalFree(held.front()) != nullptr)
                        ++mismatches[t];
                    held.erase(held.begin());
                }
            }
            for (void* block : held) {
                if (LocalFree(block) != nullptr)
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < thread_count; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST_F(MemoryTest, TheFaultSeamFailsTheChosenAllocationOnly)
{
    Kernel::fail_allocation_after(3);
    void* first = LocalAlloc(LPTR, 8);
    void* second = LocalAlloc(LPTR, 8);
    SetLastError(0);
    void* third = LocalReAlloc(second, 64, LMEM_MOVEABLE);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(LocalSize(second), 8u); // a failed reallocation leaves the block
    void* fourth = LocalAlloc(LPTR, 8);
    EXPECT_NE(fourth, nullptr);
    for (void* block : { first, second, fourth })
        LocalFree(block);
}

TEST_F(MemoryTest, APersistentFaultLastsUntilCleared)
{
    Kernel::fail_allocation_after(1, Kernel::FaultMode::Persistent);
    EXPECT_EQ(LocalAlloc(LPTR, 8), nullptr);
    EXPECT_EQ(LocalAlloc(LPTR, 8), nullptr);
    Kernel::clear_allocation_faults();
    void* block = LocalAlloc(LPTR, 8);
    EXPECT_NE(block, nullptr);
    LocalFree(block);
}

TEST(LastError, IsKeptPerThread)
{
    SetLastError(1234);
    DWORD seen_by_other = 0;
    std::thread other([&] {
        seen_by_other = GetLastError();
        SetLastError(99);
    });
    other.join();
    EXPECT_EQ(seen_by_other, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}

}

// LocalLock gives a fixed block's own address; LocalUnlock of a fixed block
// says FALSE with NO_ERROR, as documented; an unknown handle is refused.
TEST(LocalMemory, LockAndUnlockOfFixedBlocks)
{
    HLOCAL block = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LocalLock(block), static_cast<LPVOID>(block));
    SetLastError(ERROR_INVALID_DATA);
    EXPECT_FALSE(LocalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    int unknown = 0;
    EXPECT_EQ(LocalLock(&unknown), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(LocalUnlock(&unknown));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    LocalFree(block);
}
