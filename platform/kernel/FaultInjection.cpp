// The fault seams: one countdown per kind of operation.
#include "FaultInjection.h"

#include <atomic>
#include <mutex>

namespace Kernel {

namespace {

    // Decides which guarded call is made to fail, with a separate countdown for allocations, file
    // writes and renames. Arming sets the count and mode, each check while armed uses up one call,
    // and clearing disarms. The mutex guards the count and mode; the atomic flag allows an early
    // return without it.
    class FaultCountdown {
    public:
        void arm(uint32_t n, FaultMode mode)
        {
            std::lock_guard lock(m_mutex);
            // Zero counts as 1, since decrementing an unsigned 0 would wrap to a huge count.
            m_remaining = n == 0 ? 1 : n;
            m_mode = mode;
            // Rearming ends a persistent failure, so the new count is used.
            m_failing = false;
            m_armed.store(true, std::memory_order_release);
        }
        void clear()
        {
            std::lock_guard lock(m_mutex);
            m_armed.store(false, std::memory_order_release);
            m_failing = false;
        }
        bool should_fail()
        {
            // The common case (nothing armed) costs one atomic load.
            if (!m_armed.load(std::memory_order_acquire))
                return false;
            std::lock_guard lock(m_mutex);
            if (m_failing)
                return true;
            // With n = 3 the count goes 2, 1, 0: two calls pass, the third fails.
            if (--m_remaining > 0)
                return false;
            // Persistent stays armed so later checks reach m_failing; Once disarms itself.
            if (m_mode == FaultMode::Persistent)
                m_failing = true;
            else
                m_armed.store(false, std::memory_order_release);
            return true;
        }

    private:
        std::mutex m_mutex;
        std::atomic<bool> m_armed { false };
        uint32_t m_remaining { 0 };
        FaultMode m_mode { FaultMode::Once };
        bool m_failing { false };
    };

    FaultCountdown s_allocations;
    FaultCountdown s_file_writes;
    FaultCountdown s_renames;

}

void fail_allocation_after(uint32_t n, FaultMode mode)
{
    s_allocations.arm(n, mode);
}
void clear_allocation_faults()
{
    s_allocations.clear();
}
void fail_file_write_after(uint32_t n, FaultMode mode)
{
    s_file_writes.arm(n, mode);
}
void fail_rename_after(uint32_t n, FaultMode mode)
{
    s_renames.arm(n, mode);
}
void clear_file_faults()
{
    // Allocation faults stay armed here.
    s_file_writes.clear();
    s_renames.clear();
}

bool allocation_should_fail()
{
    return s_allocations.should_fail();
}
bool file_write_should_fail()
{
    return s_file_writes.should_fail();
}
bool rename_should_fail()
{
    return s_renames.should_fail();
}

}
