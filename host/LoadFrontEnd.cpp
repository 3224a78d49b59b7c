// Loading the front-end module with dlopen; see LoadFrontEnd.h.
#include "LoadFrontEnd.h"
#include "ServiceUnit.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

constexpr char const* module_file = "vantrel-frontend.so";

// In order of preference. lexically_normal() folds ".." in the text of the path alone, without
// looking at the disk.
std::vector<std::filesystem::path> module_candidates()
{
    auto executable = Service::running_executable();
    if (executable.empty())
        return {};
    auto folder = executable.parent_path();
    return { folder / module_file,
        (folder / VANTREL_FRONTEND_DIR_FROM_BIN / module_file).lexically_normal() };
}

FrontEnd::Module* load(std::string& error)
{
    auto candidates = module_candidates();
    if (candidates.empty()) {
        error = "cannot tell where the vantrel executable is";
        return nullptr;
    }
    // The last candidate stands unless one is found to exist, so when both are absent dlopen still
    // has a path to fail on and to name in its error.
    std::filesystem::path chosen = candidates.back();
    for (auto const& candidate : candidates) {
        std::error_code ignored;
        if (std::filesystem::exists(candidate, ignored)) {
            chosen = candidate;
            break;
        }
    }
    // Loaded for good: its threads and statics live until the process ends.
    void* handle = ::dlopen(chosen.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds the module's functions while loading, so an unresolved one shows up here and
    // not at a later call.
    if (!handle) {
        char const* why = ::dlerror();
        error = why ? why : ("cannot load " + chosen.string());
        return nullptr;
    }
    auto entry = reinterpret_cast<FrontEnd::ModuleEntry>(::dlsym(handle, FrontEnd::module_entry_name));
    if (!entry) {
        error = chosen.string() + " is not vantrel's front-end module";
        return nullptr;
    }
    return &entry();
}

}

// Both outcomes are remembered under the lock: a failed load is not tried again, and later callers
// get the same message. On success `error` is set to empty.
FrontEnd::Module* load_front_end(std::string& error)
{
    static std::mutex guard;
    static FrontEnd::Module* loaded = nullptr;
    static std::string failure;
    std::lock_guard lock(guard);
    if (!loaded && failure.empty())
        loaded = load(failure);
    error = failure;
    return loaded;
}
