// A program run that a test kills at a random moment. It works on the state
// folder it is given and reports on stdout, one line each:
//   dues:   "begin add V" / "done add V OID", "begin update OID V" /
//           "done update OID V", "begin delete OID" / "done delete OID";
//           a "done" line is written only after the change was committed,
//           as the device commits after each user action.
//   backup: "begin backup" / "done backup RESULT" around one Backup command.
//   restore: "begin restore" / "done restore END ADDED" around one Restore.
//   fill: adds COUNT dues from version FIRST as one action, then backs up.
#include "DueVersions.h"
#include "ProgramStore.h"

#include "Backup.h"
#include "BackupPath.h"
#include "DueDatabaseWalk.h"
#include "DueOperations.h"
#include "DueStore.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

static void report(std::string const& line)
{
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            _exit(3);
        done += static_cast<size_t>(n);
    }
}

static bool commitAction()
{
    std::string reason;
    if (ObjectStore::commit_pending(&reason))
        return true;
    ObjectStore::rollback_pending();
    report("failed commit " + reason);
    return false;
}

static std::vector<CEOID> storedOids()
{
    std::vector<CEOID> oids;
    forEachStoredDue(PROP_OID, [&](CEOID oid, CEPROPVAL const*, WORD) {
        oids.push_back(oid);
        return true;
    });
    return oids;
}

static int runDues(uint64_t firstVersion, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<CEOID> oids = storedOids();
    uint64_t version = firstVersion;
    for (;;) {
        unsigned roll = random() % 100;
        // Keep the store between a few and about forty dues.
        bool add = oids.size() < 4 || (oids.size() < 40 && roll < 45);
        bool update = !add && (oids.size() < 40 ? roll < 75 : roll < 50);
        if (add) {
            uint64_t v = version++;
            report("begin add " + std::to_string(v));
            CEOID oid = addDue(dueOfVersion(v));
            if (oid == 0 || !commitAction())
                return 2;
            oids.push_back(oid);
            report("done add " + std::to_string(v) + " " + std::to_string(oid));
        } else if (update) {
            CEOID oid = oids[random() % oids.size()];
            uint64_t v = version++;
            report("begin update " + std::to_string(oid) + " " + std::to_string(v));
            DueRecord due = dueOfVersion(v);
            due.oid = oid;
            if (!updateDue(due) || !commitAction())
                return 2;
            report("done update " + std::to_string(oid) + " " + std::to_string(v));
        } else {
            size_t index = random() % oids.size();
            CEOID oid = oids[index];
            report("begin delete " + std::to_string(oid));
            deleteDue(oid);
            if (!commitAction())
                return 2;
            oids.erase(oids.begin() + static_cast<long>(index));
            report("done delete " + std::to_string(oid));
        }
    }
}

static int runBackup()
{
    WCHAR path[MAX_PATH];
    WCHAR tempPath[MAX_PATH];
    if (!backupFilePath(BACKUP_FILE_NAME, path) || !backupFilePath(BACKUP_TEMP_FILE_NAME, tempPath))
        return 2;
    report("begin backup");
    BackupReport result = writeBackup(path, tempPath);
    report("done backup " + std::to_string(result.result) + " " + std::to_string(result.written));
    return 0;
}

static int runRestore()
{
    WCHAR path[MAX_PATH];
    if (!backupFilePath(BACKUP_FILE_NAME, path))
        return 2;
    report("begin restore");
    RestoreReport result;
    restoreFromFile(path, &result);
    if (!commitAction())
        return 2;
    report("done restore " + std::to_string(result.end) + " " + std::to_string(result.added));
    return 0;
}

// Fills the store with `count` dues of consecutive versions as one action
// and backs them up.
static int runFill(int count, uint64_t firstVersion)
{
    for (int i = 0; i < count; ++i) {
        if (addDue(dueOfVersion(firstVersion + static_cast<uint64_t>(i))) == 0)
            return 2;
    }
    if (!commitAction())
        return 2;
    return runBackup();
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr,
            "usage: %s dues|backup|restore|fill STATE_FOLDER [FIRST_VERSION SEED | COUNT FIRST_VERSION]\n",
            argv[0]);
        return 64;
    }
    std::string mode = argv[1];
    std::string reason;
    if (!startProgramStore(argv[2], &reason)) {
        report("failed start " + reason);
        return 2;
    }
    report("ready");
    if (mode == "dues" && argc >= 5)
        return runDues(
            std::strtoull(argv[3], nullptr, 10), static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    if (mode == "fill" && argc >= 5)
        return runFill(std::atoi(argv[3]), std::strtoull(argv[4], nullptr, 10));
    if (mode == "backup")
        return runBackup();
    if (mode == "restore")
        return runRestore();
    return 64;
}
