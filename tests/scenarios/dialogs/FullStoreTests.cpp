// A store that holds its 65,535 dues: New > Due and a series that do not fit
// say so in one message and the list shows what is stored; Paid, UnPaid,
// Modify and Delete go on working.
#include "DialogScenario.h"

namespace {

class FullStore : public DialogScenario {
protected:
    // 65,535 dues less `room`. All but `listed` lie in April 2004, out of
    // the shown month; the listed ones are May 2005's, a day apart.
    void seedFull(int listed, int room = 0)
    {
        std::vector<DueRecord> dues;
        for (int i = 0; i < 65535 - listed - room; ++i)
            dues.push_back(due(u"Old", at(2004, 4, 1 + i % 28), 1.0));
        for (int i = 0; i < listed; ++i)
            dues.push_back(due(u"Listed", at(2005, 5, 1 + i), 10.0 + i));
        seed(dues);
    }
    int storedCount()
    {
        return device().on_gui([] {
            DueStore store;
            return (int)store.countRecords(DUE_DATABASE_NAME);
        });
    }
    int topLevelMessageBoxes()
    {
        int count = 0;
        for (auto const& window : device().tree().windows) {
            if (window.class_name == "#32770" && !window.children.empty()
                && window.children.front().class_name == "MessageText")
                ++count;
        }
        return count;
    }
};

TEST_F(FullStore, NewDueSaysTheStoreIsFullAndTheOtherCommandsStillWork)
{
    seedFull(2);
    start();
    ASSERT_EQ(storedCount(), 65535);

    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"Lost");
    press(Key::Soft1);
    EXPECT_EQ(messageBoxText(), "The due was not stored: the store is full (it holds at most 65,535 dues).");
    EXPECT_EQ(topLevelMessageBoxes(), 1);
    press(Key::Soft1); // OK
    EXPECT_EQ(messageBoxText(), "");
    EXPECT_EQ(storedCount(), 65535);
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"Listed", u"Listed" }));
    EXPECT_EQ(selectedRow(), 0);

    // Paid changes the stored due in place.
    choose(Key::Soft2, IDM_PAID);
    EXPECT_EQ(messageBoxText(), "");
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $11.00");
    choose(Key::Soft2, IDM_UNPAID);
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $21.00");

    // Modify rewrites the due in place.
    choose(Key::Soft2, IDM_MODIFY);
    replaceText(IDC_TITLE, u"Changed");
    press(Key::Soft1);
    EXPECT_EQ(messageBoxText(), "");
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"Changed", u"Listed" }));
    EXPECT_EQ(storedCount(), 65535);

    // Delete makes room, and the next New > Due is stored without a word.
    selectRow(1);
    choose(Key::Soft2, IDM_DELETE);
    ASSERT_TRUE(questionShown());
    press(Key::Soft1); // Yes
    EXPECT_EQ(storedCount(), 65534);
    EXPECT_EQ(rowCount(), 1);
    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"Fits");
    press(Key::Soft1);
    EXPECT_EQ(messageBoxText(), "");
    EXPECT_EQ(storedCount(), 65535);
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(FullStore, ASeriesCutShortSaysHowManyWereStored)
{
    struct Case {
        char const* name;
        int command;
        int endPicker;
        char const* endDigits;
    } const cases[] = {
        { "monthly, May to July", IDM_NEW_MONTHLY, IDC_END_MONTH, "07" },
        { "yearly, 2005 to 2007", IDM_NEW_YEARLY, IDC_END_YEAR, "2007" },
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        // Room for two of the three members.
        wipe();
        seedFull(0, 2);
        start();
        choose(Key::Soft1, row.command);
        focus(row.endPicker);
        pressDigits(row.endDigits);
        press(Key::Soft1); // Next
        typeInto(IDC_TITLE, u"Gym");
        press(Key::Soft1); // Save
        EXPECT_EQ(messageBoxText(),
            "Only 2 of the 3 dues of the series were stored: the store is full (it holds at most 65,535 "
            "dues).");
        EXPECT_EQ(topLevelMessageBoxes(), 1);
        press(Key::Soft1); // OK
        EXPECT_EQ(storedCount(), 65535);
        EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"Gym" }));
        EXPECT_EQ(selectedRow(), 0);
        int members = 0;
        for (DueRecord const& record : storedDues())
            members += std::u16string(record.title) == u"Gym" && record.seriesId != 0;
        EXPECT_EQ(members, 2) << "the first two periods";
    }
}

}
