// The kernel handle table and CloseHandle. Handles are numbers from a
// private range, never addresses, so a stale or forged handle cannot reach
// freed memory: looking it up simply fails.
#include "Environment.h"
#include "LastError.h"
#include "SpinLock.h"

#include <winbase.h>

#include <mutex>
#include <unordered_map>

namespace Kernel {

namespace {

    class HandleTable {
    public:
        void* add(std::unique_ptr<KernelObject> object)
        {
            std::lock_guard lock(m_lock);
            // Multiples of 4 from a base far from small integers, as CE hands
            // out; values are never reused, so a closed handle stays invalid.
            uintptr_t value = first_handle + 4 * m_next++;
            m_objects.emplace(value, std::move(object));
            return reinterpret_cast<void*>(value);
        }

        KernelObject* find(void* handle)
        {
            std::lock_guard lock(m_lock);
            // A walk passes the same handle call after call.
            uintptr_t value = reinterpret_cast<uintptr_t>(handle);
            if (value == m_last_value && m_last_object)
                return m_last_object;
            auto it = m_objects.find(value);
            if (it == m_objects.end())
                return nullptr;
            m_last_value = value;
            m_last_object = it->second.get();
            return m_last_object;
        }

        std::unique_ptr<KernelObject> remove(void* handle)
        {
            std::lock_guard lock(m_lock);
            auto it = m_objects.find(reinterpret_cast<uintptr_t>(handle));
            if (it == m_objects.end())
                return nullptr;
            auto object = std::move(it->second);
            m_objects.erase(it);
            if (m_last_object == object.get())
                m_last_object = nullptr;
            return object;
        }

    private:
        static constexpr uintptr_t first_handle = 0x10000;
        // A walk looks its handle up once per record.
        SpinLock m_lock;
        uintptr_t m_next { 0 };
        std::unordered_map<uintptr_t, std::unique_ptr<KernelObject>> m_objects;
        uintptr_t m_last_value { 0 };
        KernelObject* m_last_object { nullptr };
    };

    HandleTable& table()
    {
        static auto* instance = new HandleTable;
        return *instance;
    }

}

void* register_handle(std::unique_ptr<KernelObject> object)
{
    return table().add(std::move(object));
}
KernelObject* object_from_handle_untyped(void* handle)
{
    return table().find(handle);
}

bool close_handle(void* handle)
{
    auto object = table().remove(handle);
    // Destroyed outside the table's lock: a destructor may close handles of
    // its own.
    return object != nullptr;
}

}

BOOL WINAPI CloseHandle(HANDLE handle)
{
    if (!Kernel::close_handle(handle)) {
        Kernel::set_last_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
