// The tour in scripts/demo.vscript builds what its comments promise: a
// single due with "Remind Me", and a rent series from May to October with
// the rent of May paid.
#include "DialogScenario.h"

#include <ScriptRunner.h>

#include <algorithm>
#include <fstream>

namespace {

using DemoScript = DialogScenario;

TEST_F(DemoScript, TheTourStoresTheDueAndTheWholeSeries)
{
    std::ifstream file(VANTREL_DEMO_SCRIPT);
    ASSERT_TRUE(file) << VANTREL_DEMO_SCRIPT;
    auto script = Device::parse_script(file);
    ASSERT_FALSE(script.error) << script.error->to_string();
    // The tour's screenshots are for people; the test reads the store.
    std::erase_if(
        script.commands, [](auto const& c) { return c.kind == Device::ScriptCommand::Kind::Screenshot; });
    start();
    auto failure = Device::run_script(device().device(), script.commands);
    ASSERT_FALSE(failure) << failure->to_string();

    auto dues = storedDues();
    auto phone = std::find_if(
        dues.begin(), dues.end(), [](auto const& d) { return std::u16string(d.title) == u"Phone bill"; });
    ASSERT_NE(phone, dues.end());
    EXPECT_DOUBLE_EQ(phone->amount, 42.50);
    EXPECT_EQ(phone->remind, 1);
    EXPECT_EQ(phone->seriesId, 0u);

    std::vector<DueRecord> rent;
    std::copy_if(dues.begin(), dues.end(), std::back_inserter(rent),
        [](auto const& d) { return std::u16string(d.title) == u"Rent"; });
    std::sort(rent.begin(), rent.end(),
        [](auto const& a, auto const& b) { return a.dueDate.wMonth < b.dueDate.wMonth; });
    ASSERT_EQ(rent.size(), 6u) << "May to October";
    for (size_t i = 0; i < rent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rent[i].dueDate.wMonth, 5 + i);
        EXPECT_EQ(rent[i].dueDate.wDay, 25);
        EXPECT_DOUBLE_EQ(rent[i].amount, 650.0);
        EXPECT_EQ(rent[i].remind, 1);
        EXPECT_EQ(rent[i].paid, i == 0 ? 1 : 0) << "the rent of May is marked paid";
        EXPECT_NE(rent[i].seriesId, 0u);
        EXPECT_EQ(rent[i].seriesId, rent[0].seriesId);
    }
    EXPECT_EQ(dues.size(), 7u);
}

}
