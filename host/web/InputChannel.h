// The page's ordered input channel. The page sends its keys and typed text
// in batches, one request at a time, each batch numbered within the page's
// channel:
//
//     CHANNEL SEQUENCE          first line: [A-Za-z0-9_-]{1,64} and 1, 2, ...
//     down KEY | up KEY | press KEY
//     text PERCENT-ENCODED-UTF-8
//
// The sequencer applies batches strictly in their channel's order whatever
// order the requests arrive or are served in: a batch waits for the ones
// before it, a repeated batch (a retry after a lost answer) is not applied
// twice. A channel the server has not seen starts at the number it brings,
// so a page outlives a restart of the server. It knows nothing of HTTP.
#pragma once

#include "PhoneLink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Web {

struct InputBatch {
    std::string channel;
    uint64_t sequence { 0 };
    std::vector<PageInput> events;
    // Set when the first line was good but an event line was not: the
    // batch keeps its place in the order and applies nothing.
    std::optional<std::string> error;
};

// nullopt when the first line is not a channel and a sequence number.
std::optional<InputBatch> parse_input_batch(std::string_view body);

class InputSequencer {
public:
    enum class Outcome {
        Applied,
        AlreadyApplied, // a batch with this number came before
        Gap, // the batches before it did not come in time
    };

    explicit InputSequencer(
        std::chrono::milliseconds gap_wait = std::chrono::seconds(2), size_t max_channels = 64);

    // Runs `apply` once the channel's previous batch is applied, under the
    // sequencer's lock (so batches of all channels apply one at a time).
    // Any thread.
    Outcome deliver(std::string const& channel, uint64_t sequence, std::function<void()> const& apply);
    // A batch waiting for an earlier one, now or later, waits no more (a
    // Gap): the server is stopping. Any thread.
    void release_waits();

private:
    struct Channel {
        uint64_t next { 1 };
        uint64_t last_used { 0 };
    };
    Channel& channel(std::string const& name, uint64_t first_sequence);

    std::chrono::milliseconds m_gap_wait;
    size_t m_max_channels;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Channel> m_channels;
    uint64_t m_uses { 0 };
    bool m_released { false };
};

}
