// Seeding a phone's state folder for a benchmark.
#include "PhoneSeed.h"

#include <windows.h>

#include <ProgramResources.h>

#include "kernel/Environment.h"
#include "objectstore/ObjectStore.h"

#include "DueOperations.h"
#include "ReminderScheduler.h"
#include "Schema.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Builds a phone's state on disk by running the program's own add path in this process, and aborts
// with the reason on stderr if the store can't be opened or committed. The state folder is set
// before the store opens, and the scheduler gets its module instance before addDue runs. Closing
// the store and unregistering the module at the end leaves the folder for a device to start from.
void seedPhone(std::filesystem::path const& folder, std::vector<DueRecord> const& dues)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "My Documents");
    Kernel::set_state_folder(folder);
    std::string reason;
    if (!ObjectStore::open(ObjectStore::store_file_in(folder), &reason)) {
        std::fprintf(stderr, "seeding %s: %s\n", folder.c_str(), reason.c_str());
        std::abort();
    }
    auto resources = program_resources();
    void* instance = Kernel::register_module({ u"\\Program Files\\Vantrel\\Vantrel.exe",
        std::basic_string_view<std::byte>(resources.data(), resources.size()) });
    reminderScheduler.setUp(static_cast<HINSTANCE>(instance));
    ensureDatabase();
    for (DueRecord const& due : dues)
        addDue(due);
    if (!ObjectStore::commit(&reason)) {
        std::fprintf(stderr, "seeding %s: %s\n", folder.c_str(), reason.c_str());
        std::abort();
    }
    ObjectStore::close();
    Kernel::unregister_module(instance);
}
