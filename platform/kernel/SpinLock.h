// A lock for critical sections of a few memory accesses that a list walk
// takes several times per record (the handle table's look-up, LocalAlloc's
// block table), where a mutex's two library calls were a measurable part of
// the walk. A thread that finds it taken spins briefly, then yields.
#pragma once

#include <atomic>
#include <thread>

namespace Kernel {

class SpinLock {
public:
    void lock()
    {
        for (int tries = 0; m_taken.test_and_set(std::memory_order_acquire); ++tries) {
            if (tries >= 64)
                std::this_thread::yield();
        }
    }
    void unlock() { m_taken.clear(std::memory_order_release); }

private:
    std::atomic_flag m_taken = ATOMIC_FLAG_INIT;
};

}
