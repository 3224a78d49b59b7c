// The page's ordered input channel: what a batch may hold, and batches
// applied strictly in their channel's order whatever order they arrive in.
#include <InputChannel.h>

#include <gtest/gtest.h>

#include <thread>

using Web::InputSequencer;
using Web::PageInput;
using Web::parse_input_batch;

TEST(InputChannel, BatchesParseOrAreRefused)
{
    auto batch
        = parse_input_batch("page-1 7\ndown back\nup back\npress 5\ntext G%C3%A4s%202%20%F0%9F%98%80\n");
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->channel, "page-1");
    EXPECT_EQ(batch->sequence, 7u);
    EXPECT_FALSE(batch->error);
    ASSERT_EQ(batch->events.size(), 4u);
    EXPECT_EQ(batch->events[0].kind, PageInput::Kind::KeyDown);
    EXPECT_EQ(batch->events[0].key, "back");
    EXPECT_EQ(batch->events[1].kind, PageInput::Kind::KeyUp);
    EXPECT_EQ(batch->events[2].kind, PageInput::Kind::KeyPress);
    EXPECT_EQ(batch->events[3].kind, PageInput::Kind::Text);
    EXPECT_EQ(batch->events[3].text, "G\xC3\xA4s 2 \xF0\x9F\x98\x80");

    struct Case {
        char const* name;
        char const* body;
        bool header_good; // the batch keeps its place, applying nothing
    };
    static Case const bad[] = {
        { "no header", "", false },
        { "no number", "page\ndown back", false },
        { "number zero", "page 0\ndown back", false },
        { "number not a number", "page 1x\n", false },
        { "channel with a slash", "pa/ge 1\n", false },
        { "channel too long", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1\n",
            false },
        { "unknown verb", "page 1\nhold back", true },
        { "key without a name", "page 1\ndown ", true },
        { "cut percent escape", "page 1\ntext abc%4", true },
        { "bad percent escape", "page 1\ntext %zz", true },
        { "empty text", "page 1\ntext ", true },
    };
    for (auto const& c : bad) {
        auto parsed = parse_input_batch(c.body);
        EXPECT_EQ(bool(parsed), c.header_good) << c.name;
        if (parsed) {
            EXPECT_TRUE(parsed->error) << c.name;
            EXPECT_TRUE(parsed->events.empty()) << c.name;
        }
    }
}

TEST(InputChannel, BatchesApplyInTheirOrderWhateverOrderTheyArriveIn)
{
    InputSequencer sequencer;
    std::vector<int> applied;
    std::vector<std::thread> senders;
    // The first batch sets the channel's start; the later ones arrive in
    // reverse, each on its own thread, as requests overtaking each other.
    ASSERT_EQ(sequencer.deliver("page", 1, [&] { applied.push_back(1); }), InputSequencer::Outcome::Applied);
    for (int n = 6; n >= 2; --n) {
        senders.emplace_back([&, n] {
            EXPECT_EQ(sequencer.deliver("page", uint64_t(n), [&] { applied.push_back(n); }),
                InputSequencer::Outcome::Applied);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(applied, (std::vector<int> { 1, 2, 3, 4, 5, 6 }));

    // A retried batch is not applied twice.
    EXPECT_EQ(sequencer.deliver("page", 4, [&] { applied.push_back(-4); }),
        InputSequencer::Outcome::AlreadyApplied);
    EXPECT_EQ(applied.size(), 6u);
}

TEST(InputChannel, ChannelsAreApartAndAMissingBatchIsAGap)
{
    InputSequencer sequencer(std::chrono::milliseconds(50), 2);
    std::vector<std::string> applied;
    // A channel the server has not seen (a page open across a restart)
    // starts where it is.
    EXPECT_EQ(
        sequencer.deliver("a", 40, [&] { applied.push_back("a40"); }), InputSequencer::Outcome::Applied);
    EXPECT_EQ(sequencer.deliver("b", 1, [&] { applied.push_back("b1"); }), InputSequencer::Outcome::Applied);
    EXPECT_EQ(sequencer.deliver("a", 42, [&] { applied.push_back("a42"); }), InputSequencer::Outcome::Gap);
    EXPECT_EQ(
        sequencer.deliver("a", 41, [&] { applied.push_back("a41"); }), InputSequencer::Outcome::Applied);
    EXPECT_EQ(applied, (std::vector<std::string> { "a40", "b1", "a41" }));
    // Room for two channels: a third pushes out the one silent longest.
    EXPECT_EQ(sequencer.deliver("c", 9, [&] { applied.push_back("c9"); }), InputSequencer::Outcome::Applied);
    EXPECT_EQ(sequencer.deliver("b", 7, [&] { applied.push_back("b7"); }), InputSequencer::Outcome::Applied);
}
