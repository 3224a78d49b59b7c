// A phone for the web server's tests that records every input batch that
// reaches it, and shows the frames and the end a test
// gives it.
#pragma once

#include <PhoneLink.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace WebTest {

// Stands in for a phone behind one mutex: a test publishes frames from its side while the server
// waits for them and applies input from its own. publish() raises the frame's sequence number and
// wakes the waits, and each wait compares that number with the one its caller saw last. Input
// batches are kept as readable lines such as "down back", in the order applied, for a test to
// compare.
class FakePhone final : public Web::PhoneLink {
public:
    std::shared_ptr<Web::PhoneFrame const> wait_for_frame(
        uint64_t after, std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_mutex);
        // Counted on entry, so a test can see a wait that is still blocked.
        ++m_waits;
        // A timeout is no failure: with `after` 3 and frame 3 still current, frame 3 is returned
        // again.
        m_changed.wait_for(lock, timeout, [&] { return m_frame.sequence > after || m_released; });
        if (m_frame.sequence == 0)
            return nullptr;
        // Copied under the lock, so a later publish() cannot change a frame already handed out.
        return std::make_shared<Web::PhoneFrame const>(m_frame);
    }
    bool apply_input(std::vector<Web::PageInput> const& batch) override
    {
        std::lock_guard lock(m_mutex);
        for (auto const& input : batch) {
            if (input.kind == Web::PageInput::Kind::Text)
                m_applied.push_back("text " + input.text);
            else
                m_applied.push_back((input.kind == Web::PageInput::Kind::KeyDown        ? "down "
                                            : input.kind == Web::PageInput::Kind::KeyUp ? "up "
                                                                                        : "press ")
                    + input.key);
        }
        return true;
    }
    std::vector<std::string> applied()
    {
        std::lock_guard lock(m_mutex);
        return m_applied;
    }
    std::optional<std::string> ended() const override
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

    void publish(std::string png, std::string soft1)
    {
        std::lock_guard lock(m_mutex);
        m_frame.sequence++;
        m_frame.png = std::move(png);
        m_frame.soft1_label = std::move(soft1);
        m_changed.notify_all();
    }
    void set_tree(std::string json)
    {
        std::lock_guard lock(m_mutex);
        // The sequence number stays as it is, so a new tree alone ends no wait.
        m_frame.tree_json = std::move(json);
    }
    void release_frame_waits() override
    {
        std::lock_guard lock(m_mutex);
        // Stays set, so later waits return at once as well.
        m_released = true;
        m_changed.notify_all();
    }
    void end(std::string reason)
    {
        std::lock_guard lock(m_mutex);
        m_ended = std::move(reason);
        m_changed.notify_all();
    }
    // How often the server asked for a frame.
    size_t waits()
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    // Mutable because ended() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Web::PhoneFrame m_frame;
    std::vector<std::string> m_applied;
    std::optional<std::string> m_ended;
    bool m_released { false };
    size_t m_waits { 0 };
};

}
