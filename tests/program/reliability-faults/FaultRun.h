// The short run of user actions that the fault tests repeat with the n-th
// call of one kind failing: add, update, delete, backup, restore, each one
// user action committed as the device commits it. It records what each
// action reported so the test can tell what the store must hold afterwards.
#pragma once

#include "StoreCheck.h"

#include "Backup.h"
#include "BackupPath.h"
#include "DueOperations.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>

using Bytes = std::string;

inline Bytes readBytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The versions of the dues a backup file holds, in file order; false when
// the file is not a whole backup of whole dues.
inline bool backupVersions(Bytes const& bytes, std::vector<uint64_t>& versions)
{
    versions.clear();
    if (bytes.size() < 4 || (bytes.size() - 4) % sizeof(DueRecord) != 0)
        return false;
    uint32_t count = 0;
    memcpy(&count, bytes.data(), 4);
    if (count != (bytes.size() - 4) / sizeof(DueRecord))
        return false;
    for (size_t offset = 4; offset < bytes.size(); offset += sizeof(DueRecord)) {
        DueRecord due;
        memcpy(&due, bytes.data() + offset, sizeof(due));
        auto version = versionOfDue(due);
        if (!version)
            return false;
        versions.push_back(*version);
    }
    return true;
}

inline std::multiset<uint64_t> versionSet(std::map<CEOID, uint64_t> const& dues)
{
    std::multiset<uint64_t> set;
    for (auto const& [oid, version] : dues)
        set.insert(version);
    return set;
}

class FaultRun {
public:
    // The run's dues are versions base + 1 to base + 4.
    explicit FaultRun(std::filesystem::path folder, uint64_t base = 0)
        : m_folder(std::move(folder))
        , m_base(base)
    {
    }

    std::filesystem::path backupFile() const { return m_folder / "My Documents" / "Vantrel.dat"; }
    std::filesystem::path tempFile() const { return m_folder / "My Documents" / "Vantrel.dat.tmp"; }

    // Two dues and a backup of them, committed, with no fault armed.
    void prepare()
    {
        std::string reason;
        ASSERT_TRUE(startProgramStore(m_folder, &reason)) << reason;
        for (uint64_t version : { m_base + 1, m_base + 2 }) {
            CEOID oid = addDue(dueOfVersion(version));
            ASSERT_NE(oid, 0u);
            m_model[oid] = version;
        }
        ASSERT_TRUE(ObjectStore::commit_pending(&reason)) << reason;
        ASSERT_EQ(runBackup().result, BACKUP_WRITTEN);
        m_oldBackup = readBytes(backupFile());
        ASSERT_EQ(m_oldBackup.size(), 4u + 2u * sizeof(DueRecord));
    }

    // The actions, with whatever fault the caller armed. Expectations are
    // failures added to the current test.
    // aroundBackup, when given, is called with true just before the backup
    // and with false just after it, to confine a fault to it.
    void act(std::function<void(bool)> aroundBackup = {})
    {
        auto first = m_model.begin()->first;
        auto second = std::next(m_model.begin())->first;

        CEOID added = addDue(dueOfVersion(m_base + 3));
        if (commit() && added != 0)
            m_model[added] = m_base + 3;

        DueRecord changed = dueOfVersion(m_base + 4);
        changed.oid = first;
        bool updated = updateDue(changed);
        if (commit() && updated)
            m_model[first] = m_base + 4;

        // deleteDue reports nothing: whether it happened shows in the store.
        deleteDue(second);
        if (commit())
            m_maybeDeleted = second;

        if (aroundBackup)
            aroundBackup(true);
        BackupReport backup = runBackup();
        if (aroundBackup)
            aroundBackup(false);
        Bytes file = readBytes(backupFile());
        EXPECT_FALSE(std::filesystem::exists(tempFile())) << "the backup left its temporary file";
        std::vector<uint64_t> fileVersions;
        if (backup.result == BACKUP_WRITTEN) {
            ASSERT_TRUE(backupVersions(file, fileVersions)) << "a backup reported written is not whole";
            std::multiset<uint64_t> inFile(fileVersions.begin(), fileVersions.end());
            EXPECT_TRUE(inFile == versionSet(m_model) || inFile == versionSet(withoutMaybeDeleted()))
                << "a backup reported written does not hold every due (" << fileVersions.size()
                << " records)";
        } else {
            EXPECT_TRUE(file == m_oldBackup)
                << "a failed backup (" << backup.result << ") changed the old file";
            if (m_expectedBackupFailure) {
                EXPECT_EQ(backup.result, *m_expectedBackupFailure);
            }
            backupVersions(file, fileVersions);
        }

        WCHAR path[MAX_PATH];
        ASSERT_TRUE(backupFilePath(BACKUP_FILE_NAME, path));
        RestoreReport restore;
        restoreFromFile(path, &restore);
        if (commit()) {
            ASSERT_LE(static_cast<size_t>(std::max<LONG>(restore.added, 0)), fileVersions.size());
            for (LONG i = 0; i < restore.added; ++i)
                m_restored.insert(fileVersions[static_cast<size_t>(i)]);
        }
    }

    // After the faults are cleared: the store opens, is whole, and holds
    // exactly what the actions reported (a delete either way).
    void check(std::string const& label)
    {
        ObjectStore::close();
        StoreState state = checkStoreFolder(m_folder);
        ASSERT_TRUE(state.problem.empty()) << label << ": " << state.problem;
        auto expected = versionSet(m_model);
        auto expectedWithout = versionSet(withoutMaybeDeleted());
        expected.insert(m_restored.begin(), m_restored.end());
        expectedWithout.insert(m_restored.begin(), m_restored.end());
        auto stored = versionSet(state.versions);
        EXPECT_TRUE(stored == expected || stored == expectedWithout)
            << label << ": the store holds " << stored.size() << " dues, the actions reported "
            << expected.size();
    }

    int failedActions() const { return m_failedCommits; }
    // The result a failed backup must report under the armed fault.
    void expectBackupFailure(BackupResult result) { m_expectedBackupFailure = result; }

private:
    bool commit()
    {
        std::string reason;
        if (ObjectStore::commit_pending(&reason))
            return true;
        EXPECT_FALSE(reason.empty()) << "a failed commit gives no reason";
        // What the device does when an action cannot be saved.
        ObjectStore::rollback_pending();
        ++m_failedCommits;
        return false;
    }

    BackupReport runBackup()
    {
        WCHAR path[MAX_PATH];
        WCHAR temp[MAX_PATH];
        backupFilePath(BACKUP_FILE_NAME, path);
        backupFilePath(BACKUP_TEMP_FILE_NAME, temp);
        return writeBackup(path, temp);
    }

    std::map<CEOID, uint64_t> withoutMaybeDeleted() const
    {
        auto dues = m_model;
        dues.erase(m_maybeDeleted);
        return dues;
    }

    std::filesystem::path m_folder;
    uint64_t m_base { 0 };
    std::map<CEOID, uint64_t> m_model;
    CEOID m_maybeDeleted { 0 };
    std::multiset<uint64_t> m_restored;
    Bytes m_oldBackup;
    int m_failedCommits { 0 };
    std::optional<BackupResult> m_expectedBackupFailure;
};
