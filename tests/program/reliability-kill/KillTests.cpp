// A program killed with SIGKILL at random moments loses nothing it reported
// as saved and leaves nothing half-written: after every kill the store passes
// SQLite's integrity check, holds every acknowledged change, no torn record,
// reminders in line with the dues; a backup killed at any point leaves
// "Vantrel.dat" exactly as the old or the new backup; a restore killed at any
// point adds all of its dues or none.
#include "StoreCheck.h"
#include "WorkerProcess.h"

#include "Backup.h"
#include "BackupPath.h"
#include "DueOperations.h"

#include <TemporaryFolder.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>

namespace {

using Bytes = std::string;

Bytes readBytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(std::filesystem::path const& path, Bytes const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Whether two backup files hold the same dues: the same count and, record
// by record, the same fields up to each text's terminator. The bytes after a
// terminator are whatever the writer's record image held and are not
// compared here.
bool sameBackup(Bytes const& a, Bytes const& b)
{
    if (a.size() != b.size() || a.size() < 4 || (a.size() - 4) % sizeof(DueRecord) != 0)
        return false;
    if (a.compare(0, 4, b, 0, 4) != 0)
        return false;
    for (size_t offset = 4; offset < a.size(); offset += sizeof(DueRecord)) {
        DueRecord x, y;
        memcpy(&x, a.data() + offset, sizeof(x));
        memcpy(&y, b.data() + offset, sizeof(y));
        auto text = [](WCHAR const* field, size_t length) {
            return std::u16string(field, std::find(field, field + length, u'\0'));
        };
        bool same = x.oid == y.oid && text(x.title, DUE_TITLE_LENGTH) == text(y.title, DUE_TITLE_LENGTH)
            && memcmp(&x.dueDate, &y.dueDate, sizeof(x.dueDate)) == 0 && x.remind == y.remind
            && memcmp(&x.amount, &y.amount, sizeof(x.amount)) == 0
            && text(x.payTo, DUE_PAY_TO_LENGTH) == text(y.payTo, DUE_PAY_TO_LENGTH)
            && text(x.accountNo, DUE_ACCOUNT_NO_LENGTH) == text(y.accountNo, DUE_ACCOUNT_NO_LENGTH)
            && x.paid == y.paid && text(x.notes, DUE_NOTES_LENGTH) == text(y.notes, DUE_NOTES_LENGTH)
            && x.seriesId == y.seriesId;
        if (!same)
            return false;
    }
    return true;
}

// The change a worker had begun but not acknowledged when it was killed.
struct Pending {
    enum Kind { None, Add, Update, Delete } kind { None };
    CEOID oid { 0 };
    uint64_t version { 0 };
};

class KillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
    }
    void TearDown() override
    {
        ObjectStore::close();
        Kernel::set_clock(nullptr);
        // A failed case keeps its state folder for a look.
        if (HasFailure()) {
            std::printf("state folder kept: %s\n", m_folder.c_str());
            m_temporary.keep();
            return;
        }
    }
    TemporaryFolder m_temporary { "kill" };
    std::filesystem::path m_folder;
};

// Applies a worker's acknowledged lines to the model; returns what it had
// begun without acknowledging. False with a message for a line that makes no
// sense (an acknowledgement of something never begun).
bool applyLines(std::vector<std::string> const& lines, std::map<CEOID, uint64_t>& model, Pending& pending,
    uint64_t& nextVersion, int& acknowledged, std::string& problem)
{
    pending = {};
    for (auto const& line : lines) {
        std::istringstream in(line);
        std::string word, kind;
        in >> word >> kind;
        if (word == "ready")
            continue;
        if (word == "failed") {
            problem = "the worker failed: " + line;
            return false;
        }
        if (word == "begin") {
            pending = {};
            if (kind == "add") {
                pending.kind = Pending::Add;
                in >> pending.version;
            } else if (kind == "update") {
                pending.kind = Pending::Update;
                in >> pending.oid >> pending.version;
            } else if (kind == "delete") {
                pending.kind = Pending::Delete;
                in >> pending.oid;
            }
            nextVersion = std::max(nextVersion, pending.version + 1);
            continue;
        }
        if (word != "done") {
            problem = "unexpected line: " + line;
            return false;
        }
        ++acknowledged;
        if (kind == "add" && pending.kind == Pending::Add) {
            CEOID oid = 0;
            uint64_t version = 0;
            in >> version >> oid;
            if (model.count(oid)) {
                problem = "an identifier was handed out twice: " + line;
                return false;
            }
            model[oid] = version;
        } else if (kind == "update" && pending.kind == Pending::Update) {
            model[pending.oid] = pending.version;
        } else if (kind == "delete" && pending.kind == Pending::Delete) {
            model.erase(pending.oid);
        } else {
            problem = "an acknowledgement of nothing begun: " + line;
            return false;
        }
        pending = {};
    }
    return true;
}

// The store after a kill is the model, or the model with the one change that
// was under way when the kill came.
bool matchesModel(std::map<CEOID, uint64_t> const& stored, std::map<CEOID, uint64_t> const& model,
    Pending const& pending, bool& pendingLanded)
{
    pendingLanded = false;
    if (stored == model)
        return true;
    auto withPending = model;
    switch (pending.kind) {
    case Pending::None:
        return false;
    case Pending::Add: {
        if (stored.size() != model.size() + 1)
            return false;
        for (auto const& [oid, version] : stored) {
            if (!model.count(oid) && version == pending.version)
                withPending[oid] = version;
        }
        break;
    }
    case Pending::Update:
        withPending[pending.oid] = pending.version;
        break;
    case Pending::Delete:
        withPending.erase(pending.oid);
        break;
    }
    pendingLanded = stored == withPending;
    return pendingLanded;
}

std::string describe(std::map<CEOID, uint64_t> const& dues)
{
    std::string text;
    for (auto const& [oid, version] : dues)
        text += std::to_string(oid) + ":" + std::to_string(version) + " ";
    return text;
}

}

TEST_F(KillTest, KilledWhileChangingDuesLosesNothingAcknowledged)
{
    constexpr int kills = 220;
    // The whole run stays bounded even on a slow (sanitizer) build; fewer
    // kills are then reported as a failure rather than silently accepted.
    auto const budget = std::chrono::seconds(45);
    auto const started = std::chrono::steady_clock::now();
    std::mt19937 random(20051);
    std::map<CEOID, uint64_t> model;
    uint64_t nextVersion = 1;
    int acknowledged = 0, landedInFlight = 0, rounds = 0;
    // A loaded machine starts the worker slowly: while kills land before
    // its first change, later ones wait a little longer, and once changes
    // are acknowledged again the extra wait shrinks.
    std::chrono::microseconds slack(0);
    for (; rounds < kills; ++rounds) {
        if (std::chrono::steady_clock::now() - started > budget)
            break;
        // From the start of the process (opening the store) to well into
        // the run of changes.
        auto delay = std::chrono::microseconds(random() % 40000) + slack;
        int acknowledgedBefore = acknowledged;
        WorkerRun run = runWorker({ RELIABILITY_WORKER, "dues", m_folder.string(),
                                      std::to_string(nextVersion), std::to_string(random()) },
            delay);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.killed) << "the worker ended by itself with " << run.exit_code;
        Pending pending;
        std::string problem;
        ASSERT_TRUE(applyLines(run.lines, model, pending, nextVersion, acknowledged, problem)) << problem;
        if (acknowledged == acknowledgedBefore)
            slack = std::min(slack + std::chrono::milliseconds(2), std::chrono::microseconds(200000));
        else
            slack = std::max(slack - std::chrono::milliseconds(1), std::chrono::microseconds(0));

        StoreState state = checkStoreFolder(m_folder);
        ASSERT_TRUE(state.problem.empty()) << "after kill " << rounds << ": " << state.problem;
        bool landed = false;
        ASSERT_TRUE(matchesModel(state.versions, model, pending, landed))
            << "after kill " << rounds
            << " the store is not what was acknowledged\n stored: " << describe(state.versions)
            << "\n model:  " << describe(model);
        if (landed)
            ++landedInFlight;
        model = state.versions;
    }
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "[ figures  ] %d kills, %d acknowledged changes, %d unacknowledged changes found committed, %.1f s\n",
        rounds, acknowledged, landedInFlight, seconds);
    EXPECT_GE(rounds, 200) << "too few kills within the time budget";
    // The kills must have landed in the middle of the changes, not only at
    // start-up.
    EXPECT_GT(acknowledged, rounds);
}

namespace {

// A store of `count` dues committed as one action.
void fillStore(std::filesystem::path const& folder, int count, uint64_t firstVersion)
{
    std::string reason;
    ASSERT_TRUE(startProgramStore(folder, &reason)) << reason;
    for (int i = 0; i < count; ++i)
        ASSERT_NE(addDue(dueOfVersion(firstVersion + static_cast<uint64_t>(i))), 0u);
    ASSERT_TRUE(ObjectStore::commit_pending(&reason)) << reason;
}

BackupReport backupTo(char16_t const* name)
{
    WCHAR path[MAX_PATH];
    WCHAR temp[MAX_PATH];
    std::u16string tempName = std::u16string(name) + u".tmp";
    EXPECT_TRUE(backupFilePath(name, path));
    EXPECT_TRUE(backupFilePath(tempName.c_str(), temp));
    return writeBackup(path, temp);
}

}

TEST_F(KillTest, KilledDuringABackupLeavesTheOldOrTheNewFile)
{
    constexpr int dues = 10000;
    auto documents = m_folder / "My Documents";
    auto backup = documents / "Vantrel.dat";
    auto temp = documents / "Vantrel.dat.tmp";

    // The old backup, then a change, then what the new backup must be.
    fillStore(m_folder, dues, 1);
    ASSERT_EQ(backupTo(u"Vantrel.dat").result, BACKUP_WRITTEN);
    DueRecord changed = dueOfVersion(dues + 1);
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, true);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    changed.oid = store.seekFirst(database);
    store.closeDatabase(database);
    ASSERT_TRUE(updateDue(changed));
    ASSERT_TRUE(ObjectStore::commit_pending());
    ASSERT_EQ(backupTo(u"expected.dat").result, BACKUP_WRITTEN);
    ObjectStore::close();
    Bytes oldBackup = readBytes(backup);
    Bytes newBackup = readBytes(documents / "expected.dat");
    ASSERT_EQ(oldBackup.size(), 4u + 1152u * dues);
    ASSERT_EQ(newBackup.size(), oldBackup.size());
    ASSERT_NE(oldBackup, newBackup);

    // How long a whole backup run takes here, so the kills spread over it.
    auto started = std::chrono::steady_clock::now();
    WorkerRun whole
        = runWorker({ RELIABILITY_WORKER, "backup", m_folder.string() }, std::chrono::microseconds(-1));
    auto runTime
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_FALSE(whole.killed);
    ASSERT_EQ(whole.exit_code, 0);
    ASSERT_TRUE(sameBackup(readBytes(backup), newBackup));
    ASSERT_FALSE(std::filesystem::exists(temp));

    constexpr int kills = 40;
    std::mt19937 random(7);
    int keptOld = 0, gotNew = 0, strayTemp = 0;
    // On a busy machine one run says little about the next: while one
    // outcome has not been seen, the kills go on and move towards it.
    int64_t range = runTime.count() * 11 / 10 + 1;
    for (int round = 0; round < kills || ((keptOld == 0 || gotNew == 0) && round < 4 * kills); ++round) {
        if (round >= kills && round % 10 == 0)
            range = gotNew == 0 ? range * 2 : std::max<int64_t>(range / 2, 1);
        writeBytes(backup, oldBackup);
        auto delay = std::chrono::microseconds(random() % range);
        WorkerRun run = runWorker({ RELIABILITY_WORKER, "backup", m_folder.string() }, delay);
        ASSERT_TRUE(run.started);
        Bytes now = readBytes(backup);
        bool isOld = now == oldBackup;
        bool isNew = !isOld && sameBackup(now, newBackup);
        ASSERT_TRUE(isOld || isNew) << "after a kill at " << delay.count() << " us the backup is "
                                    << now.size() << " bytes and neither the old nor the new one";
        keptOld += isOld;
        gotNew += isNew;
        strayTemp += std::filesystem::exists(temp);
    }
    std::printf(
        "[ figures  ] backup of %d dues takes %.0f ms; %d kills: %d left the old file, %d the new one, "
        "%d left a temporary file\n",
        dues, runTime.count() / 1000.0, kills, keptOld, gotNew, strayTemp);
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(gotNew, 0);

    // A backup after an interrupted one finishes and leaves no temporary
    // file behind.
    writeBytes(backup, oldBackup);
    WorkerRun after
        = runWorker({ RELIABILITY_WORKER, "backup", m_folder.string() }, std::chrono::microseconds(-1));
    EXPECT_EQ(after.exit_code, 0);
    EXPECT_TRUE(sameBackup(readBytes(backup), newBackup));
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// Two backups of the same store are the same file byte for byte: nothing of
// the program's memory (stack bytes after the texts) reaches the file.
TEST_F(KillTest, BackupsOfTheSameStoreAreIdentical)
{
    WorkerRun fill = runWorker(
        { RELIABILITY_WORKER, "fill", m_folder.string(), "3", "1" }, std::chrono::microseconds(-1));
    ASSERT_EQ(fill.exit_code, 0);
    Bytes first = readBytes(m_folder / "My Documents" / "Vantrel.dat");
    WorkerRun again
        = runWorker({ RELIABILITY_WORKER, "backup", m_folder.string() }, std::chrono::microseconds(-1));
    ASSERT_EQ(again.exit_code, 0);
    Bytes second = readBytes(m_folder / "My Documents" / "Vantrel.dat");
    ASSERT_EQ(first.size(), 4u + 3u * 1152u);
    EXPECT_TRUE(first == second);
}

namespace {

// Kills restores of a backup of `backedUp` dues at random points; after each
// kill the store holds every due of the restore or none of them.
void killRestores(std::filesystem::path const& folder, int backedUp)
{
    auto started = std::chrono::steady_clock::now();
    // Measured on a copy, so the store under test starts from the backup's dues.
    auto probe = folder.parent_path() / (folder.filename().string() + "-probe");
    std::filesystem::copy(folder, probe, std::filesystem::copy_options::recursive);
    WorkerRun whole
        = runWorker({ RELIABILITY_WORKER, "restore", probe.string() }, std::chrono::microseconds(-1));
    auto runTime
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::filesystem::remove_all(probe);
    ASSERT_EQ(whole.exit_code, 0);

    constexpr int kills = 20;
    std::mt19937 random(11);
    size_t expected = static_cast<size_t>(backedUp);
    int none = 0, all = 0;
    // While no kill has landed before the commit, the kills come earlier.
    int64_t range = runTime.count() * 11 / 10 + 1;
    for (int round = 0; round < kills || (none == 0 && round < 4 * kills); ++round) {
        if (round >= kills && round % 5 == 0)
            range = std::max<int64_t>(range / 2, 1);
        auto delay = std::chrono::microseconds(random() % range);
        WorkerRun run = runWorker({ RELIABILITY_WORKER, "restore", folder.string() }, delay);
        StoreState state = checkStoreFolder(folder);
        ASSERT_TRUE(state.problem.empty())
            << "after a restore killed at " << delay.count() << " us (its last line \""
            << (run.lines.empty() ? "" : run.lines.back()) << "\"): " << state.problem;
        ASSERT_TRUE(state.versions.size() == expected || state.versions.size() == expected + backedUp)
            << "a restore killed after " << delay.count() << " us left " << state.versions.size()
            << " dues, not " << expected << " or " << expected + backedUp;
        if (state.versions.size() == expected)
            ++none;
        else
            ++all;
        expected = state.versions.size();
        // Keep the store from growing past what a restore can double quickly.
        if (expected > (none > 0 ? 3 : 12) * static_cast<size_t>(backedUp))
            break;
    }
    std::printf("[ figures  ] restore of %d dues takes %.0f ms; kills left %d restores undone, %d whole\n",
        backedUp, runTime.count() / 1000.0, none, all);
    EXPECT_GT(none, 0);
}

}

TEST_F(KillTest, KilledDuringARestoreAddsAllOrNothing)
{
    constexpr int backedUp = 2000;
    WorkerRun fill
        = runWorker({ RELIABILITY_WORKER, "fill", m_folder.string(), std::to_string(backedUp), "1" },
            std::chrono::microseconds(-1));
    ASSERT_EQ(fill.exit_code, 0);
    killRestores(m_folder, backedUp);
}

// The same, with the dues stored and backed up by this process before it
// closes the store and hands the folder to the restores: after a restore
// killed while its process was closing the store, this process's next open
// fails with "database disk image is malformed" (again on retry), while a
// fresh process opens the same file and finds it whole.
TEST_F(KillTest, ReopeningAfterAWriterWasKilledWhileClosingWorks)
{
    constexpr int backedUp = 2000;
    fillStore(m_folder, backedUp, 1);
    ASSERT_EQ(backupTo(u"Vantrel.dat").result, BACKUP_WRITTEN);
    ObjectStore::close();
    killRestores(m_folder, backedUp);
}

// A store closed after a reminder was registered really closes: the
// notification store drops its prepared statements first, so the -wal file
// is checkpointed and removed.
TEST_F(KillTest, ClosingTheStoreClosesItsFile)
{
    std::string reason;
    ASSERT_TRUE(startProgramStore(m_folder, &reason)) << reason;
    ASSERT_NE(addDue(dueOfVersion(3)), 0u); // "Remind Me", unpaid: a reminder
    ASSERT_TRUE(ObjectStore::commit_pending(&reason)) << reason;
    ObjectStore::close();
    EXPECT_FALSE(std::filesystem::exists(ObjectStore::store_file_in(m_folder).string() + "-wal"));
}
