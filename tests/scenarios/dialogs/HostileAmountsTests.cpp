// Amounts a restore keeps that no ordinary entry makes: a due of 1.5e120 and
// two of the largest double. Each is shown whole in the currency format,
// totals that overflow say so in words, and the message about an amount
// that is not a number stays as it was.
#include "DialogScenario.h"

#include <ProgramNotifications.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

class HostileAmounts : public DialogScenario {
protected:
    void writeBackup(std::vector<DueRecord> const& dues)
    {
        std::ofstream file(backupFile(), std::ios::binary);
        uint32_t count = (uint32_t)dues.size();
        file.write(reinterpret_cast<char const*>(&count), 4);
        for (DueRecord const& record : dues)
            file.write(reinterpret_cast<char const*>(&record), sizeof record);
    }
    std::u16string rowAmount(int row)
    {
        return device().on_gui([row] { return std::u16string(rowAmountText(rowDataAt(mainList(), row))); });
    }
};

// "%.2lf" of the amount grouped by threes with "$" before it: what en-US
// shows for a positive amount.
std::u16string dollarsOf(double amount)
{
    char plain[400];
    std::snprintf(plain, sizeof plain, "%.2f", amount);
    std::string digits(plain, std::strchr(plain, '.'));
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    std::string whole = "$" + grouped + std::strchr(plain, '.');
    return std::u16string(whole.begin(), whole.end());
}

TEST_F(HostileAmounts, AreShownWholeAndOverflowingTotalsInWords)
{
    start();
    writeBackup({ due(u"Huge", at(2005, 5, 2), 1.5e120, 0, 1), due(u"Max A", at(2005, 5, 3), DBL_MAX),
        due(u"Max B", at(2005, 5, 4), DBL_MAX), due(u"Not a number", at(2005, 5, 5), std::nan("")) });
    choose(Key::Soft1, IDM_RESTORE);
    press(Key::Soft1); // Yes
    EXPECT_EQ(messageBoxText(), "1 restored due had an amount that is not a number; it was stored as 0.");
    press(Key::Soft1); // OK

    // Kept exactly as stored.
    std::vector<double> amounts;
    for (DueRecord const& record : storedDues())
        amounts.push_back(record.amount);
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, (std::vector<double> { 0.0, 1.5e120, DBL_MAX, DBL_MAX }));

    ASSERT_EQ(rowCount(), 4);
    EXPECT_EQ(rowAmount(0), dollarsOf(1.5e120));
    EXPECT_EQ(rowAmount(0).size(), 1 + 121 + 40 + 3u) << "all 121 digits, grouped";
    EXPECT_EQ(rowAmount(1), dollarsOf(DBL_MAX));
    EXPECT_EQ(rowAmount(3), u"$0.00");
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : Too large to show");
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: Too large to show");
    screenshot("hostile-amounts-list.png");

    // So does the reminder.
    std::vector<std::u16string> reminders = device().on_gui([] {
        std::vector<std::u16string> texts;
        forEachProgramNotification(programPath, [&](CE_NOTIFICATION_INFO_HEADER const& header) {
            texts.push_back(header.pceun->pwszDialogText);
        });
        return texts;
    });
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0], u"Huge - " + dollarsOf(1.5e120) + u"\n5/2/2005 9:00 AM");

    // The detail view shows the whole amount too.
    selectRow(0);
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    screenshot("hostile-amounts-detail.png");
    auto rows = detailRows(device());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].first, "Amount");
    EXPECT_EQ(rows[1].second, narrow(dollarsOf(1.5e120)));
}

}
