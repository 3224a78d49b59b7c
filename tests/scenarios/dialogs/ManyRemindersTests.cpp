// More reminders than the scheduler's first handle fetch holds: Paid,
// UnPaid, Modify and a Whole Series delete on a long monthly series with
// "Remind Me" leave exactly one reminder per unpaid "Remind Me" due and none
// for the others, checked on the store, the notification store and the
// main screen.
#include "DialogScenario.h"

#include <map>

namespace {

std::u16string oidText(CEOID oid)
{
    std::u16string text;
    for (char c : std::to_string(oid))
        text += (char16_t)c;
    return text;
}

struct ManyReminders : DialogScenario, ::testing::WithParamInterface<int> {
    // Seeds the dues with "Remind Me" and the reminders a previous run left
    // them. Each is stored without the flag first and its reminder then
    // registered directly, so seeding does not pay the scheduler's search
    // through every reminder registered before it.
    std::vector<CEOID> seedReminded(std::vector<DueRecord> dues)
    {
        for (DueRecord& record : dues)
            record.remind = 0;
        std::vector<CEOID> oids = seed(dues);

        Kernel::set_state_folder(folder());
        ObjectStore::open(ObjectStore::store_file_in(folder()));
        void* instance = Kernel::register_module({ programPath, {} });
        reminderScheduler.setUp((HINSTANCE)instance);
        DueStore store;
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        for (size_t i = 0; i < oids.size(); ++i) {
            DueRecord record = dues[i];
            record.oid = oids[i];
            record.remind = 1;
            CEPROPVAL props[DUE_PROP_COUNT];
            EXPECT_TRUE(buildDueProps(record, props));
            EXPECT_TRUE(store.seekToOid(database, record.oid));
            EXPECT_NE(store.writeRecord(database, record.oid, DUE_PROP_COUNT, props), 0u);

            std::u16string arguments = oidText(record.oid);
            CE_NOTIFICATION_TRIGGER trigger {};
            trigger.dwSize = sizeof trigger;
            trigger.dwType = CNT_PERIOD;
            trigger.lpszApplication = reminderScheduler.modulePath;
            trigger.lpszArguments = arguments.data();
            trigger.stStartTime = record.dueDate;
            trigger.stEndTime = record.dueDate;
            trigger.stEndTime.wHour = 23;
            EXPECT_NE(CeSetUserNotificationEx(nullptr, &trigger, &reminderScheduler.notification), nullptr);
        }
        store.closeDatabase(database);
        ObjectStore::commit();
        ObjectStore::close();
        Kernel::unregister_module(instance);
        return oids;
    }

    // How many registered reminders carry each oid's argument text.
    std::map<std::u16string, int> remindersByOid()
    {
        std::map<std::u16string, int> counts;
        for (auto const& argument : reminderArguments())
            ++counts[argument];
        return counts;
    }

    // The argument text of every stored unpaid due with "Remind Me".
    std::map<std::u16string, int> unpaidRemindedDues()
    {
        std::map<std::u16string, int> dues;
        for (DueRecord const& record : storedDues()) {
            if (record.remind == 1 && record.paid == 0)
                dues[oidText(record.oid)] = 1;
        }
        return dues;
    }

    void expectOneReminderPerUnpaidRemindedDue() { EXPECT_EQ(remindersByOid(), unpaidRemindedDues()); }
};

TEST_P(ManyReminders, PaidUnPaidModifyAndWholeSeriesDeleteKeepOneReminderPerUnpaidDue)
{
    int const members = GetParam();
    std::vector<DueRecord> dues;
    for (int i = 0; i < members; ++i)
        dues.push_back(due(u"Loan", at(2005 + (4 + i) / 12, (4 + i) % 12 + 1, 5), 100.0, 0, 1, 7));
    dues.push_back(due(u"Single", at(2005, 5, 20), 10.0, 0, 1));
    std::vector<CEOID> oids = seedReminded(dues);
    CEOID const single = oids[members];
    start();
    ASSERT_EQ(rowTitles(), (std::vector<std::u16string> { u"Loan", u"Single" }));
    ASSERT_EQ(reminderArguments().size(), (size_t)members + 1);
    expectOneReminderPerUnpaidRemindedDue();

    // The May member's reminder is the first registered; the single due's
    // the last, beyond the first thousand handles.
    for (int row : { 0, 1 }) {
        SCOPED_TRACE(row);
        CEOID oid = row == 0 ? oids[0] : single;
        selectRow(row);
        choose(Key::Soft2, IDM_PAID);
        EXPECT_EQ(labelText(IDC_UNPAID), row == 0 ? "Unpaid: $10.00" : "Unpaid: $100.00");
        EXPECT_EQ(remindersByOid().count(oidText(oid)), 0u);
        expectOneReminderPerUnpaidRemindedDue();

        choose(Key::Soft2, IDM_UNPAID);
        EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $110.00");
        EXPECT_EQ(remindersByOid()[oidText(oid)], 1);
        expectOneReminderPerUnpaidRemindedDue();
    }

    selectRow(1);
    choose(Key::Soft2, IDM_MODIFY);
    ASSERT_TRUE(dialogShown(IDC_AMOUNT));
    replaceText(IDC_AMOUNT, u"12.5");
    press(Key::Soft1);
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $112.50");
    EXPECT_EQ(remindersByOid()[oidText(single)], 1);
    expectOneReminderPerUnpaidRemindedDue();

    selectRow(0);
    choose(Key::Soft2, IDM_DELETE);
    choose(Key::Soft1, IDM_WHOLE_SERIES);
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"Single" }));
    EXPECT_EQ(unpaidRemindedDues(), (std::map<std::u16string, int> { { oidText(single), 1 } }));
    EXPECT_EQ(storedDues().size(), 1u);
    EXPECT_EQ(remindersByOid(), (std::map<std::u16string, int> { { oidText(single), 1 } }));
}

INSTANTIATE_TEST_SUITE_P(Counts, ManyReminders, ::testing::Values(1200, 5000));

}
