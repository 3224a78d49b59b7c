// LocalAlloc, LocalReAlloc, LocalFree, LocalSize. Blocks are malloc blocks
// kept in a table, so LocalSize knows their size and a foreign or freed
// pointer fails with ERROR_INVALID_HANDLE instead of corrupting the heap.
#include "FaultInjection.h"
#include "LastError.h"

#include <winbase.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <unordered_map>

namespace {

class LocalHeap {
public:
    void* allocate(size_t size, bool zero)
    {
        // A zero-byte block is still a distinct, freeable block.
        void* block = zero ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
        if (!block)
            return nullptr;
        std::lock_guard lock(m_mutex);
        m_blocks.emplace(block, size);
        return block;
    }

    bool contains(void* block, size_t* size = nullptr)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_blocks.find(block);
        if (it == m_blocks.end())
            return false;
        if (size)
            *size = it->second;
        return true;
    }

    enum class MayMove { No, Yes };
    // nullptr with *unknown set when the block is not ours.
    void* reallocate(void* block, size_t size, bool zero, MayMove may_move, bool* unknown)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_blocks.find(block);
        if (it == m_blocks.end()) {
            *unknown = true;
            return nullptr;
        }
        *unknown = false;
        size_t old_size = it->second;
        void* result = block;
        if (size > malloc_usable_size(block)) {
            // Growing past the block's room needs a move, which a fixed
            // block does not allow.
            if (may_move == MayMove::No)
                return nullptr;
            result = std::realloc(block, size);
            if (!result)
                return nullptr;
            m_blocks.erase(it);
            it = m_blocks.emplace(result, size).first;
        }
        if (zero && size > old_size)
            std::memset(static_cast<char*>(result) + old_size, 0, size - old_size);
        it->second = size;
        return result;
    }

    bool free(void* block)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_blocks.erase(block) == 0)
                return false;
        }
        std::free(block);
        return true;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<void*, size_t> m_blocks;
};

LocalHeap& heap()
{
    // Never destroyed: static destructors elsewhere may still free blocks.
    static auto* instance = new LocalHeap;
    return *instance;
}

constexpr UINT known_flags = LMEM_MOVEABLE | LMEM_NOCOMPACT | LMEM_NODISCARD | LMEM_ZEROINIT | LMEM_MODIFY;

}

extern "C" HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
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

extern "C" HLOCAL LocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags)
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

extern "C" HLOCAL LocalFree(HLOCAL block)
{
    if (!block)
        return nullptr;
    if (!heap().free(block)) {
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
        return block;
    }
    return nullptr;
}

extern "C" SIZE_T LocalSize(HLOCAL block)
{
    size_t size = 0;
    if (!heap().contains(block, &size)) {
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    return size;
}

// Blocks never move, so a moveable block's handle already is its address.
extern "C" LPVOID LocalLock(HLOCAL block)
{
    if (!heap().contains(block)) {
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}

extern "C" BOOL LocalUnlock(HLOCAL block)
{
    if (!heap().contains(block))
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
    else
        Kernel::set_last_error(NO_ERROR);
    return FALSE;
}
