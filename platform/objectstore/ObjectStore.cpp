// The device's one store instance: explicit opening by the device, opening on
// first use in the kernel's state folder, commit and rollback of the pending
// transaction.
#include "ObjectStore.h"

#include "RawConnection.h"
#include "StoreInstance.h"
#include <kernel/Environment.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ObjectStore {

namespace {
    // Keeps the process's one Store behind a recursive lock and routes the free functions to it. A
    // store gets here through an explicit open, or through current_store, which opens the state
    // folder's file when none is held. A change starts in begin_change and ends in commit_pending,
    // which runs the registered steps inside the transaction, or in rollback_pending. The Store
    // pointers handed out stay owned here and die when the store is closed or replaced, so a
    // caller must hold lock_store while using one.
    struct Instance {
        std::unique_ptr<Store> store;
        // Opened on first use rather than by the device: follows the kernel's
        // state folder when that changes (tests give each case its own).
        bool implicit { false };
        std::filesystem::path implicit_folder;
    };
    Instance& instance()
    {
        static Instance the;
        return the;
    }
}

std::unique_lock<std::recursive_mutex> lock_store()
{
    // Recursive because holders call functions that lock again: open_with calls close, and
    // begin_change calls current_store.
    static std::recursive_mutex mutex;
    return std::unique_lock<std::recursive_mutex>(mutex);
}

std::filesystem::path store_file_in(std::filesystem::path const& state_folder)
{
    return state_folder / "objectstore.db";
}

static bool open_with(std::filesystem::path const& file, OpenMode mode, std::string* reason)
{
    auto lock = lock_store();
    // The old store goes first, and its destructor rolls back whatever was pending. If the new
    // opening fails, no store is held, and the next current_store opens the state folder's file.
    close();
    auto opened = Store::open(file, mode);
    if (opened.is_error()) {
        if (reason)
            *reason = opened.error().message;
        return false;
    }
    instance().store = opened.release_value();
    // An explicitly opened store stays when the state folder changes.
    instance().implicit = false;
    return true;
}

bool open(std::filesystem::path const& file, std::string* reason)
{
    return open_with(file, OpenMode::ReadWrite, reason);
}

bool open_read_only(std::filesystem::path const& file, std::string* reason)
{
    return open_with(file, OpenMode::ReadOnly, reason);
}

namespace {

    std::mutex s_listener_mutex;
    std::vector<bool (*)(std::string*)> s_commit_steps;

    Result<void> run_commit_steps()
    {
        std::vector<bool (*)(std::string*)> steps;
        {
            std::lock_guard guard(s_listener_mutex);
            // The steps run from a copy, outside the mutex, so a step may register another without
            // deadlocking; the new one first runs at the next commit.
            steps = s_commit_steps;
        }
        // Steps run in the order they were added. The first failure skips the rest and makes the
        // store roll the transaction back.
        for (auto* step : steps) {
            std::string reason;
            if (!step(&reason))
                return Error { ErrorKind::WriteFault, reason };
        }
        return {};
    }

}

void add_commit_step(bool (*step)(std::string*))
{
    std::lock_guard guard(s_listener_mutex);
    if (std::find(s_commit_steps.begin(), s_commit_steps.end(), step) == s_commit_steps.end())
        s_commit_steps.push_back(step);
}

void close()
{
    auto lock = lock_store();
    instance().store.reset();
    instance().implicit = false;
}

bool is_open()
{
    auto lock = lock_store();
    return instance().store != nullptr;
}

void set_lock_wait(std::chrono::milliseconds wait)
{
    auto lock = lock_store();
    // The wait must be stored first, because apply_lock_wait reads the stored value; later
    // openings use it as well.
    Store::set_lock_wait(wait);
    if (instance().store)
        instance().store->apply_lock_wait();
}

bool found_damaged()
{
    auto lock = lock_store();
    return instance().store && instance().store->found_damaged();
}

bool checked_in_full()
{
    auto lock = lock_store();
    return instance().store && instance().store->checked_in_full();
}

Result<Store*> current_store()
{
    auto lock = lock_store();
    auto& the = instance();
    // The state folder changed under an implicitly opened store: let it go;
    // the modules with private tables see a new opening and read again.
    if (the.store && the.implicit && the.implicit_folder != Kernel::state_folder()) {
        // Changes still pending in the old store are rolled back here, not carried over.
        the.store.reset();
        the.implicit = false;
    }
    if (!the.store) {
        auto folder = Kernel::state_folder();
        std::error_code ignored;
        // A failure here needs no report of its own: if the folder is missing, opening the store
        // fails next and gives the reason.
        std::filesystem::create_directories(folder, ignored);
        // On failure this returns before the instance is touched, so the next call tries again.
        auto opened = TRY(Store::open(store_file_in(folder), OpenMode::ReadWrite));
        the.store = std::move(opened);
        the.implicit = true;
        the.implicit_folder = folder;
    }
    return the.store.get();
}

Store* store_if_open()
{
    auto lock = lock_store();
    return instance().store.get();
}

Store* store_if_current(uint64_t epoch)
{
    auto lock = lock_store();
    return store_if_current_locked(epoch);
}

Store* store_if_current_locked(uint64_t epoch)
{
    // Takes no lock itself, so the caller must already hold lock_store. Each opening gets a higher
    // epoch: something made under epoch 3 gets null once the store has been reopened as 4.
    auto& the = instance();
    return the.store && the.store->epoch() == epoch ? the.store.get() : nullptr;
}

bool commit_pending(std::string* reason)
{
    auto lock = lock_store();
    auto& the = instance();
    if (!the.store)
        return true;
    // The steps run after the store has written its own rows and counters but before COMMIT, so
    // their writes on this connection stand or fall with them. With no transaction pending they
    // don't run.
    auto committed = the.store->commit_pending(run_commit_steps);
    if (committed.is_error()) {
        if (reason)
            *reason = committed.error().message;
        return false;
    }
    return true;
}

void rollback_pending()
{
    auto lock = lock_store();
    if (instance().store)
        instance().store->rollback_pending();
}

sqlite3* raw_connection()
{
    auto lock = lock_store();
    auto store = current_store();
    return store.is_error() ? nullptr : store.value()->connection();
}

bool begin_change(std::string* reason)
{
    auto lock = lock_store();
    auto store = current_store();
    if (store.is_error()) {
        if (reason)
            *reason = store.error().message;
        return false;
    }
    // Starts the transaction if none is pending and otherwise joins it; a store found damaged
    // refuses.
    auto begun = store.value()->join_pending_change();
    if (begun.is_error()) {
        if (reason)
            *reason = begun.error().message;
        return false;
    }
    return true;
}

}
