// LocalAlloc, LocalReAlloc, LocalFree, LocalSize. Blocks are malloc blocks
// kept in a table, so LocalSize knows their size and a foreign or freed
// pointer fails with ERROR_INVALID_HANDLE instead of corrupting the heap.
// Each thread keeps the last small block it freed for its next allocation
// that fits, since a read loop frees and allocates one buffer per record.
#include "FaultInjection.h"
#include "LastError.h"
#include "SpinLock.h"

#include <winbase.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sanitizer/asan_interface.h>
#include <vector>

namespace {

// The blocks handed out and their sizes: an open-addressing table (linear
// probing, deletion by moving the probe chain back), since a list walk
// allocates and frees one block per record and a node-based map would cost
// two more heap calls each time.
class BlockTable {
public:
    BlockTable() { m_slots.resize(1024); }

    void insert(void* block, size_t size)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        size_t at = home(block);
        while (m_slots[at].block)
            at = (at + 1) & mask();
        m_slots[at] = { block, size };
        ++m_count;
    }

    size_t* find(void* block)
    {
        for (size_t at = home(block);; at = (at + 1) & mask()) {
            if (!m_slots[at].block)
                return nullptr;
            if (m_slots[at].block == block)
                return &m_slots[at].size;
        }
    }

    bool erase(void* block)
    {
        size_t at = home(block);
        while (m_slots[at].block != block) {
            if (!m_slots[at].block)
                return false;
            at = (at + 1) & mask();
        }
        // Close the gap: later entries of the chain that would no longer be
        // found move back into it.
        size_t gap = at;
        for (size_t next = (gap + 1) & mask(); m_slots[next].block; next = (next + 1) & mask()) {
            size_t wanted = home(m_slots[next].block);
            bool reachable
                = gap <= next ? (wanted <= gap || wanted > next) : (wanted <= gap && wanted > next);
            if (reachable) {
                m_slots[gap] = m_slots[next];
                gap = next;
            }
        }
        m_slots[gap] = {};
        --m_count;
        return true;
    }

private:
    struct Slot {
        void* block { nullptr };
        size_t size { 0 };
    };
    size_t mask() const { return m_slots.size() - 1; }
    size_t home(void* block) const
    {
        // Blocks are 16-byte aligned; mix the rest of the address.
        uint64_t bits = reinterpret_cast<uintptr_t>(block) >> 4;
        bits *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(bits >> 20) & mask();
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_count = 0;
        for (auto const& slot : old) {
            if (slot.block)
                insert(slot.block, slot.size);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count { 0 };
};

class LocalHeap {
public:
    void* allocate(size_t size, bool zero)
    {
        void* block = t_spare.take(size);
        if (block) {
            if (zero)
                std::memset(block, 0, size);
        } else {
            // A zero-byte block is still a distinct, freeable block.
            block = zero ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
            if (!block)
                return nullptr;
        }
        std::lock_guard lock(m_lock);
        m_blocks.insert(block, size);
        return block;
    }

    bool contains(void* block, size_t* size = nullptr)
    {
        std::lock_guard lock(m_lock);
        size_t* found = m_blocks.find(block);
        if (!found)
            return false;
        if (size)
            *size = *found;
        return true;
    }

    enum class MayMove { No, Yes };
    // nullptr with *unknown set when the block is not ours.
    void* reallocate(void* block, size_t size, bool zero, MayMove may_move, bool* unknown)
    {
        std::lock_guard lock(m_lock);
        size_t* found = m_blocks.find(block);
        if (!found) {
            *unknown = true;
            return nullptr;
        }
        *unknown = false;
        size_t old_size = *found;
        void* result = block;
        if (size > malloc_usable_size(block)) {
            // Growing past the block's room needs a move, which a fixed
            // block does not allow.
            if (may_move == MayMove::No)
                return nullptr;
            result = std::realloc(block, size);
            if (!result)
                return nullptr;
            m_blocks.erase(block);
            m_blocks.insert(result, size);
            found = m_blocks.find(result);
        }
        if (zero && size > old_size)
            std::memset(static_cast<char*>(result) + old_size, 0, size - old_size);
        *found = size;
        return result;
    }

    bool free(void* block)
    {
        {
            std::lock_guard lock(m_lock);
            if (!m_blocks.erase(block))
                return false;
        }
        // Out of the table first, so a second LocalFree of it is refused
        // even while this thread keeps it.
        t_spare.keep(block);
        return true;
    }

private:
    // A freed block that is no longer in the table: nothing can reach it
    // through the calls until an allocation takes it again. The address
    // sanitizer treats it as freed meanwhile.
    class SpareBlock {
    public:
        ~SpareBlock()
        {
            release();
            m_thread_ending = true;
        }

        void* take(size_t size)
        {
            if (!m_block || size > m_room || size == 0)
                return nullptr;
            void* block = m_block;
            m_block = nullptr;
            ASAN_UNPOISON_MEMORY_REGION(block, m_room);
            return block;
        }

        void keep(void* block)
        {
            size_t room = malloc_usable_size(block);
            // A block freed by the thread's own ending keeps nothing.
            if (room > max_room || m_thread_ending) {
                std::free(block);
                return;
            }
            release();
            ASAN_POISON_MEMORY_REGION(block, room);
            m_block = block;
            m_room = room;
        }

    private:
        // Large blocks go back to the heap at once.
        static constexpr size_t max_room = 4096;

        void release()
        {
            if (!m_block)
                return;
            ASAN_UNPOISON_MEMORY_REGION(m_block, m_room);
            std::free(m_block);
            m_block = nullptr;
        }

        void* m_block { nullptr };
        size_t m_room { 0 };
        bool m_thread_ending { false };
    };
    static thread_local SpareBlock t_spare;

    // Held for a few table probes only.
    Kernel::SpinLock m_lock;
    BlockTable m_blocks;
};

thread_local LocalHeap::SpareBlock LocalHeap::t_spare;

LocalHeap& heap()
{
    // Never destroyed: static destructors elsewhere may still free blocks.
    static auto* instance = new LocalHeap;
    return *instance;
}

constexpr UINT known_flags = LMEM_MOVEABLE | LMEM_NOCOMPACT | LMEM_NODISCARD | LMEM_ZEROINIT | LMEM_MODIFY;

}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~known_flags & ~LMEM_INVALID_HANDLE) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Kernel::allocation_should_fail()) {
        Kernel::set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* block = heap().allocate(bytes, flags & LMEM_ZEROINIT);
    if (!block)
        Kernel::set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HLOCAL WINAPI LocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags)
{
    if (flags & ~known_flags) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & LMEM_MODIFY) {
        // Only the block's attributes change; ours have none to keep.
        if (!heap().contains(block)) {
            Kernel::set_last_error(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return block;
    }
    if (Kernel::allocation_should_fail()) {
        Kernel::set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool unknown = false;
    auto may_move = (flags & LMEM_MOVEABLE) ? LocalHeap::MayMove::Yes : LocalHeap::MayMove::No;
    void* result = heap().reallocate(block, bytes, flags & LMEM_ZEROINIT, may_move, &unknown);
    if (!result)
        Kernel::set_last_error(unknown ? ERROR_INVALID_HANDLE : ERROR_NOT_ENOUGH_MEMORY);
    return result;
}

HLOCAL WINAPI LocalFree(HLOCAL block)
{
    if (!block)
        return nullptr;
    if (!heap().free(block)) {
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
        return block;
    }
    return nullptr;
}

SIZE_T WINAPI LocalSize(HLOCAL block)
{
    size_t size = 0;
    if (!heap().contains(block, &size)) {
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    return size;
}

// Blocks never move, so a moveable block's handle already is its address.
LPVOID WINAPI LocalLock(HLOCAL block)
{
    if (!heap().contains(block)) {
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}

BOOL WINAPI LocalUnlock(HLOCAL block)
{
    if (!heap().contains(block))
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
    else
        Kernel::set_last_error(NO_ERROR);
    return FALSE;
}
