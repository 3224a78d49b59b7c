// The main screen on the headless device: start-up, the month shown, the
// totals, Paid and UnPaid with their check marks and reminders, the Backup
// and Restore questions, sizing and the Back key.
#include "ProgramScenario.h"

#include "WinMain.h"

namespace {

using MainScreen = ProgramScenario;

// Water is seeded before Gas but takes the default hour of 9:00 from at(), so it must come after
// Gas at 8:00: the rows follow date and time, not the order of storing. The April, June and May
// 2004 dues stay out of the rows and of both sums: 500 + 42.50 + 12.25 + 30 = 584.75, and without
// the paid Rent 84.75.
TEST_F(MainScreen, StartsOnTheCurrentMonthInDueDateOrder)
{
    seed({ due(u"Rent", at(2005, 5, 1), 500.0, 1), due(u"Phone", at(2005, 5, 20, 18, 0), 42.5, 0, 1, 3),
        due(u"April", at(2005, 4, 30, 23, 59)), due(u"Water", at(2005, 5, 9), 12.25, 0, 0, 4),
        due(u"Gas", at(2005, 5, 9, 8, 0), 30.0, 0, 1), due(u"May 2004", at(2004, 5, 9)),
        due(u"June", at(2005, 6, 1, 0, 0)) });
    start();
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"Rent", u"Gas", u"Water", u"Phone" }));
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $584.75");
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $84.75");
    // The mark is on the first row, but no row has the selected state yet.
    EXPECT_EQ(selectionMark(), 0);
    EXPECT_EQ(selectedRow(), -1);
    screenshot("main-screen.png");
}

// Each moment must show exactly one of the five dues, so a month matched without its year fails:
// May 2005 and May 2004 would show each other's due. The dues at 23:59 on 31 May and 00:00 on 1
// June pin both sides of a month's end.
TEST_F(MainScreen, MonthAndYearBoundaries)
{
    struct Case {
        char const* now;
        std::vector<std::u16string> titles;
    } cases[] = {
        { "2005-05-14T10:30:00", { u"May 31 last minute" } },
        { "2005-06-01T00:00:00", { u"June 1 midnight" } },
        { "2005-12-31T23:59:00", { u"December" } },
        { "2006-01-01T00:00:00", { u"January next year" } },
        { "2004-05-14T10:30:00", { u"May of another year" } },
    };
    seed({ due(u"May 31 last minute", at(2005, 5, 31, 23, 59)), due(u"June 1 midnight", at(2005, 6, 1, 0, 0)),
        due(u"December", at(2005, 12, 31, 23, 59)), due(u"January next year", at(2006, 1, 1, 0, 0)),
        due(u"May of another year", at(2004, 5, 31, 12, 0)) });
    for (Case const& c : cases) {
        SCOPED_TRACE(c.now);
        // Starting again ends the previous device and boots a new one on the same state folder, so
        // the single seed above serves every case.
        start(Device::default_screen_profile(), c.now);
        EXPECT_EQ(rowTitles(), c.titles);
    }
}

TEST_F(MainScreen, EmptyMonthShowsZeroTotals)
{
    seed({ due(u"June", at(2005, 6, 3), 10.0) });
    start();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $0.00");
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $0.00");
}

// The paid Credit counts in the total only: -20 - 5 + 50 = 25, while unpaid is -20 + 50 = 30.
// Unpaid may therefore exceed the total.
TEST_F(MainScreen, NegativeAmountsLowerTheSums)
{
    seed({ due(u"Refund", at(2005, 5, 3), -20.0, 0), due(u"Credit", at(2005, 5, 4), -5.0, 1),
        due(u"Bill", at(2005, 5, 5), 50.0, 0) });
    start();
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $25.00");
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $30.00");
}

// Window count, GDI object count and font handle are taken before the second start, because a
// start that got as far as its own set-up would change at least one of them.
TEST_F(MainScreen, SecondStartFindsTheRunningWindowAndCreatesNothing)
{
    seed({ due(u"Rent", at(2005, 5, 1), 500.0) });
    start();
    int windows = topLevelWindowCount();
    int objects = device().live_gdi_objects();
    HFONT fontBefore = device().on_gui([] { return labelFont; });
    // WinMain is called directly on the GUI thread of the running program, so it shares that
    // program's globals, labelFont among them. It has to return by itself; a second message loop
    // would keep on_gui from coming back.
    int result = device().on_gui([] {
        WCHAR commandLine[] = u"";
        return WinMain(moduleInstance, nullptr, commandLine, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(topLevelWindowCount(), windows);
    EXPECT_EQ(device().live_gdi_objects(), objects);
    EXPECT_EQ(device().on_gui([] { return labelFont; }), fontBefore);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(device().device().program_running());
}

// At twice the dpi the heights are 29 and 21, not 28 and 20, so a height rounded at 96 dpi and
// then doubled would fail. Negative values of lfHeight ask for a character height rather than a
// cell height.
TEST_F(MainScreen, FontHeightsFollowTheScreenResolution)
{
    struct Case {
        int dpi;
        LONG label;
        LONG list;
    } cases[] = { { 96, -14, -10 }, { 192, -29, -21 } };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.dpi);
        User::ScreenProfile profile = Device::default_screen_profile();
        profile.dpi = c.dpi;
        start(profile);
        auto heights = device().on_gui([] {
            LOGFONTW label {}, list {};
            GetObjectW(labelFont, sizeof(label), &label);
            GetObjectW(listFont, sizeof(list), &list);
            return std::make_pair(label, list);
        });
        EXPECT_EQ(heights.first.lfHeight, c.label);
        EXPECT_EQ(heights.second.lfHeight, c.list);
        EXPECT_EQ(heights.first.lfWeight, FW_SEMIBOLD);
        EXPECT_EQ(heights.second.lfWeight, FW_SEMIBOLD);
    }
}

TEST_F(MainScreen, KeysMoveTheSelectionFromTheFirstMoment)
{
    seed({ due(u"a", at(2005, 5, 1)), due(u"b", at(2005, 5, 2), 0, 1), due(u"c", at(2005, 5, 3)) });
    start();
    press(Key::Down);
    int first = selectedRow();
    // The first Down may land on row 0 or row 1, as the mark starts on row 0 with nothing
    // selected. Three rows leave room for the second Down in either case.
    EXPECT_GE(first, 0);
    press(Key::Down);
    EXPECT_EQ(selectedRow(), first + 1);
    EXPECT_EQ(selectionMark(), first + 1);
    press(Key::Up);
    EXPECT_EQ(selectedRow(), first);
}

// The pair from statusMarks() is Paid first, then UnPaid. Going to row 1 and back to row 0 makes
// both states arrive through a change of selection.
TEST_F(MainScreen, CheckMarksFollowTheSelectedDue)
{
    seed({ due(u"unpaid", at(2005, 5, 1)), due(u"paid", at(2005, 5, 2), 0, 1) });
    start();
    selectRow(1);
    EXPECT_EQ(statusMarks(), std::make_pair(true, false));
    selectRow(0);
    EXPECT_EQ(statusMarks(), std::make_pair(false, true));
}

TEST_F(MainScreen, OptionsKeyMarksTheSelectedDuesState)
{
    seed({ due(u"unpaid", at(2005, 5, 1)), due(u"paid", at(2005, 5, 2), 0, 1) });
    start();
    // Before any item change the marks are as the resource has them; the
    // key itself marks the state of the due at the selection mark.
    EXPECT_EQ(statusMarks(), std::make_pair(false, false));
    // No row is selected here on purpose, since selecting one would set the marks by itself. Back
    // only closes the menu that the key opened.
    press(Key::Soft2);
    press(Key::Back);
    EXPECT_EQ(statusMarks(), std::make_pair(false, true));
}

// The oids come back in the order seeded, so oids[1] is Phone, the due with a reminder. Paying it
// takes 12.50 off the unpaid sum and removes its notification; UnPaid must bring both back, with
// the row still selected.
TEST_F(MainScreen, PaidAndUnPaidOnADueWithRemindMe)
{
    std::vector<CEOID> oids
        = seed({ due(u"Other", at(2005, 5, 2), 7.5), due(u"Phone", at(2005, 5, 20), 12.5, 0, 1) });
    start();
    ASSERT_TRUE(hasReminder(oids[1]));
    selectRow(1);
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $20.00");

    choose(Key::Soft2, IDM_PAID);
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $20.00");
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $7.50");
    EXPECT_FALSE(hasReminder(oids[1]));
    EXPECT_EQ(selectionMark(), 1);
    EXPECT_EQ(selectedRow(), 1);
    // Reads the copy of the due that the list row holds, which has to change along with the store.
    EXPECT_EQ(device().on_gui([] { return rowDataAt(mainList(), 1)->paid; }), 1);
    EXPECT_EQ(statusMarks(), std::make_pair(true, false));

    choose(Key::Soft2, IDM_UNPAID);
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $20.00");
    EXPECT_TRUE(hasReminder(oids[1]));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(statusMarks(), std::make_pair(false, true));
}

TEST_F(MainScreen, PaidOnASeriesMemberChangesThatDueOnly)
{
    seed({ due(u"Loan", at(2005, 5, 5), 100.0, 0, 0, 9), due(u"Loan", at(2005, 6, 5), 100.0, 0, 0, 9),
        due(u"Loan", at(2005, 7, 5), 100.0, 0, 0, 9) });
    start();
    press(Key::Down);
    choose(Key::Soft2, IDM_PAID);
    int paid = 0;
    for (DueRecord const& record : storedDues()) {
        EXPECT_EQ(record.seriesId, 9u);
        // The sum is needed besides the month check: that check alone would also pass if no due
        // had been paid.
        paid += record.paid;
        if (record.paid) {
            EXPECT_EQ(record.dueDate.wMonth, 5);
        }
    }
    EXPECT_EQ(paid, 1);
}

// Modify must not open the editor without a row, which the window count would show. The June due
// is stored but not listed, so it must stay unpaid.
TEST_F(MainScreen, RowCommandsOnAnEmptyMonthChangeNothing)
{
    seed({ due(u"June", at(2005, 6, 3), 10.0) });
    start();
    int windows = topLevelWindowCount();
    choose(Key::Soft2, IDM_PAID);
    choose(Key::Soft2, IDM_UNPAID);
    choose(Key::Soft2, IDM_MODIFY);
    EXPECT_EQ(topLevelWindowCount(), windows);
    EXPECT_EQ(statusMarks(), std::make_pair(false, false));
    auto dues = storedDues();
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(dues[0].paid, 0);
}

TEST_F(MainScreen, BackupAndRestoreAnsweredNoDoNothing)
{
    seed({ due(u"Rent", at(2005, 5, 1), 500.0) });
    start();
    choose(Key::Soft1, IDM_BACKUP);
    EXPECT_TRUE(questionShown());
    screenshot("question-backup.png");
    press(Key::Soft2);
    EXPECT_FALSE(std::filesystem::exists(backupFile()));

    // Restore asks its question even though no backup file exists at this point.
    choose(Key::Soft1, IDM_RESTORE);
    EXPECT_TRUE(questionShown());
    screenshot("question-restore.png");
    press(Key::Soft2);
    EXPECT_EQ(storedDues().size(), 1u);
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(MainScreen, RestoreAnsweredYesClearsTheMarksAndSelectsNoRow)
{
    seed({ due(u"Rent", at(2005, 5, 1), 500.0, 1), due(u"Phone", at(2005, 5, 3), 20.0, 0, 1) });
    start();
    choose(Key::Soft1, IDM_BACKUP);
    press(Key::Soft1);
    ASSERT_TRUE(std::filesystem::exists(backupFile()));
    // 4 bytes plus 1152 for each of the two dues, 2308 in all.
    EXPECT_EQ(std::filesystem::file_size(backupFile()), 4u + 2 * 1152);

    selectRow(0);
    EXPECT_EQ(statusMarks(), std::make_pair(true, false));
    choose(Key::Soft1, IDM_RESTORE);
    press(Key::Soft1);
    // Restore adds the backed-up dues to those already stored, so two become four. Phone is then
    // there twice, and each copy has its own notification, hence two reminders below.
    EXPECT_EQ(storedDues().size(), 4u);
    EXPECT_EQ(rowCount(), 4);
    EXPECT_EQ(selectionMark(), -1);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(statusMarks(), std::make_pair(false, false));
    EXPECT_EQ(reminderArguments().size(), 2u);
}

TEST_F(MainScreen, ListFillsTheScreenAboveTheTotals)
{
    start();
    auto size = device().on_gui([] {
        RECT rect;
        GetWindowRect(mainList(), &rect);
        return std::make_pair(rect.right - rect.left, rect.bottom - rect.top);
    });
    EXPECT_EQ(size, std::make_pair(176, 148));
    auto resized = device().on_gui([] {
        // SendMessageW returns after the window has handled the size, so the rectangle can be read
        // at once. The list must again be 148 high, leaving 32 of the 180 pixels for the totals.
        SendMessageW(mainWindow(), WM_SIZE, 0, MAKELPARAM(176, 180));
        RECT rect;
        GetWindowRect(mainList(), &rect);
        return std::make_pair(rect.right - rect.left, rect.bottom - rect.top);
    });
    EXPECT_EQ(resized, std::make_pair(176, 148));
    // Both totals lie below the list and inside the dialog.
    auto labels = device().on_gui([] {
        RECT list, total, unpaid, dialog;
        GetWindowRect(mainList(), &list);
        GetWindowRect(GetDlgItem(mainWindow(), IDC_TOTAL), &total);
        GetWindowRect(GetDlgItem(mainWindow(), IDC_UNPAID), &unpaid);
        GetWindowRect(mainWindow(), &dialog);
        // All four rectangles are in screen coordinates and can be compared directly. The chain
        // runs from list to unpaid to total to the dialog's bottom edge.
        return unpaid.top >= list.bottom && total.top >= unpaid.top && total.bottom <= dialog.bottom;
    });
    EXPECT_TRUE(labels);
}

TEST_F(MainScreen, BackDoesNotEndTheMainScreen)
{
    start();
    press(Key::Back);
    EXPECT_TRUE(device().device().program_running());
    EXPECT_NE(device().on_gui([] { return mainWindow(); }), nullptr);
}

TEST_F(MainScreen, ExitEndsTheProgramWithZero)
{
    seed({ due(u"Rent", at(2005, 5, 1), 500.0) });
    start();
    choose(Key::Soft2, IDM_EXIT);
    device().wait_for_idle();
    EXPECT_FALSE(device().device().program_running());
    EXPECT_EQ(device().exit_code(), 0);
}

}
