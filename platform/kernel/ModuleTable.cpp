// The module table and the calls that read it: GetModuleFileNameW,
// GetModuleHandleW.
#include "Environment.h"
#include "LastError.h"

#include <winbase.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Kernel {

namespace {

    // Keeps a list of registered modules and answers which file a module came from and which
    // handle a name has. The Kernel functions forward to one shared table, whose mutex guards both
    // the list and the handle counter. A handle is a made-up address that works only as a key for
    // later look-ups. The two Windows calls treat a null argument as the module registered last
    // among those still present, and report failure through the last-error value.
    struct ModuleRecord {
        void* instance;
        ModuleInfo info;
    };

    class ModuleTable {
    public:
        void* add(ModuleInfo info)
        {
            // The lock covers the counter as well as the list, so two threads registering at once
            // get different handles.
            std::lock_guard lock(m_mutex);
            // Instance handles look like image bases, one 64 KB step apart, and
            // are never reused.
            void* instance = reinterpret_cast<void*>(uintptr_t(0x00400000) + 0x10000 * m_next++);
            // The record lives on the heap, so its address stays the same when the vector grows or
            // closes a gap. The pointers handed out by find depend on that.
            m_modules.push_back(std::make_unique<ModuleRecord>(ModuleRecord { instance, std::move(info) }));
            return instance;
        }

        void remove(void* instance)
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_modules, [&](auto const& record) { return record->instance == instance; });
        }

        // The result points into the table and outlives the lock taken here. It is good only until
        // that module is removed, so a caller must not keep it past unregister_module.
        ModuleInfo const* find(void* instance)
        {
            std::lock_guard lock(m_mutex);
            for (auto const& record : m_modules) {
                if (record->instance == instance)
                    return &record->info;
            }
            return nullptr;
        }

        void* latest()
        {
            std::lock_guard lock(m_mutex);
            // After the newest module is removed, the one registered before it becomes the answer,
            // because removal keeps the order of the rest.
            return m_modules.empty() ? nullptr : m_modules.back()->instance;
        }

        // A module by its file name ("Vantrel.exe") or its whole device path,
        // compared without regard to ASCII case as the device's file system does.
        void* find_by_name(std::u16string_view name)
        {
            auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
            auto equal = [&](std::u16string_view a, std::u16string_view b) {
                return a.size() == b.size()
                    && std::equal(a.begin(), a.end(), b.begin(),
                        [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
            };
            std::lock_guard lock(m_mutex);
            // Walks from the newest record back, so when two modules share a file name the one
            // registered last wins.
            for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
                std::u16string_view path = (*it)->info.device_path;
                auto slash = path.find_last_of(u"\\/");
                // For "\Apps\Vantrel.exe" the last separator is at index 5, so file is
                // "Vantrel.exe". A path without a separator is its own file name.
                std::u16string_view file = slash == path.npos ? path : path.substr(slash + 1);
                if (equal(path, name) || equal(file, name))
                    return (*it)->instance;
            }
            return nullptr;
        }

    private:
        std::mutex m_mutex;
        // Counts registrations, not live modules: the first handle is 0x00400000, the second
        // 0x00410000, whatever was removed in between.
        uintptr_t m_next { 0 };
        std::vector<std::unique_ptr<ModuleRecord>> m_modules;
    };

    ModuleTable& table()
    {
        // Allocated once and not destroyed, so modules can still be looked up or unregistered
        // while other static objects are torn down at exit.
        static auto* instance = new ModuleTable;
        return *instance;
    }

}

void* register_module(ModuleInfo info)
{
    return table().add(std::move(info));
}
void unregister_module(void* instance)
{
    table().remove(instance);
}
ModuleInfo const* module_from_instance(void* instance)
{
    return table().find(instance);
}
void* latest_module()
{
    return table().latest();
}

}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    // With an empty table this stays null. No record has a null handle, so the look-up below then
    // fails with ERROR_MOD_NOT_FOUND.
    void* instance = module ? static_cast<void*>(module) : Kernel::latest_module();
    auto const* info = Kernel::module_from_instance(instance);
    if (!info) {
        Kernel::set_last_error(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        Kernel::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string const& path = info->device_path;
    // Strictly less, to leave room for the terminator. A path of 10 units fits in a size of 11 and
    // returns 10; with a size of 10 it is cut to 9 units and returns 10.
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = 0;
        return DWORD(path.size());
    }
    // Cut to fit, terminated, as the documentation describes for a short
    // buffer.
    std::copy_n(path.begin(), size - 1, buffer);
    buffer[size - 1] = 0;
    Kernel::set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name)
{
    void* instance = name ? Kernel::table().find_by_name(name) : Kernel::latest_module();
    if (!instance)
        Kernel::set_last_error(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(instance);
}
