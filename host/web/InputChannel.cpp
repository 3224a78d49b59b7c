// The page's ordered input channel: parsing a batch and applying batches in
// sequence (see InputChannel.h).
#include "InputChannel.h"

#include "HttpMessage.h"

#include <algorithm>
#include <charconv>

namespace Web {

namespace {

    bool is_channel_name(std::string_view name)
    {
        // The empty check is needed because all_of is true for an empty range.
        return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                || c == '-';
        });
    }

    std::optional<PageInput> parse_event(std::string_view line)
    {
        auto space = line.find(' ');
        // Only the first space splits the line, so any later one stays in the argument. A verb
        // with no space after it is refused.
        if (space == std::string_view::npos)
            return std::nullopt;
        auto verb = line.substr(0, space);
        auto argument = line.substr(space + 1);
        PageInput event;
        if (verb == "text") {
            auto text = percent_decoded(argument);
            if (!text || text->empty())
                return std::nullopt;
            event.kind = PageInput::Kind::Text;
            event.text = std::move(*text);
            return event;
        }
        // Text has returned by now, so the 16-byte bound holds for key names alone.
        if (argument.empty() || argument.size() > 16)
            return std::nullopt;
        if (verb == "down")
            event.kind = PageInput::Kind::KeyDown;
        else if (verb == "up")
            event.kind = PageInput::Kind::KeyUp;
        else if (verb == "press")
            event.kind = PageInput::Kind::KeyPress;
        else
            return std::nullopt;
        event.key = std::string(argument);
        return event;
    }

}

std::optional<InputBatch> parse_input_batch(std::string_view body)
{
    auto end = body.find('\n');
    auto first = body.substr(0, end);
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    auto space = first.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    InputBatch batch;
    auto name = first.substr(0, space);
    auto number = first.substr(space + 1);
    if (!is_channel_name(name))
        return std::nullopt;
    // from_chars takes no sign or leading space for an unsigned number and reports overflow as an
    // error. It stops at the first non-digit, so "7x" is caught by comparing `stop` with the end.
    auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), batch.sequence);
    if (error != std::errc() || stop != number.data() + number.size() || batch.sequence == 0)
        return std::nullopt;
    batch.channel = std::string(name);
    std::string_view rest = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    while (!rest.empty()) {
        auto line_end = rest.find('\n');
        auto line = rest.substr(0, line_end);
        rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        auto event = parse_event(line);
        if (!event) {
            // Events parsed before the bad line are dropped too, so a batch is never half applied;
            // its channel and sequence stay set.
            batch.events.clear();
            batch.error = "not an input line: " + std::string(line.substr(0, 40));
            break;
        }
        batch.events.push_back(std::move(*event));
    }
    return batch;
}

InputSequencer::InputSequencer(std::chrono::milliseconds gap_wait, size_t max_channels)
    : m_gap_wait(gap_wait)
    , m_max_channels(std::max<size_t>(max_channels, 1))
{
}

// Finds or creates the channel and marks it as just used. The caller must hold m_mutex, and the
// reference lasts only until the entry is erased, which a later call for another name may do.
InputSequencer::Channel& InputSequencer::channel(std::string const& name, uint64_t first_sequence)
{
    auto found = m_channels.find(name);
    if (found == m_channels.end()) {
        // Open pages are few; the one silent longest makes room.
        if (m_channels.size() >= m_max_channels) {
            auto oldest = std::min_element(m_channels.begin(), m_channels.end(),
                [](auto const& a, auto const& b) { return a.second.last_used < b.second.last_used; });
            m_channels.erase(oldest);
        }
        found = m_channels.emplace(name, Channel { first_sequence, 0 }).first;
    }
    // A counter rather than a clock gives each use a distinct value, so the oldest is never a tie.
    found->second.last_used = ++m_uses;
    return found->second;
}

InputSequencer::Outcome InputSequencer::deliver(
    std::string const& name, uint64_t sequence, std::function<void()> const& apply)
{
    std::unique_lock lock(m_mutex);
    channel(name, sequence);
    // The channel is looked up afresh on each check: the wait releases the lock, and another
    // thread may erase the entry meanwhile. With next at 6, batch 7 sleeps here until 6 is
    // applied.
    m_changed.wait_for(
        lock, m_gap_wait, [&] { return m_released || channel(name, sequence).next >= sequence; });
    auto& current = channel(name, sequence);
    if (current.next > sequence)
        return Outcome::AlreadyApplied;
    if (current.next < sequence)
        return Outcome::Gap;
    // `apply` must not call back into the sequencer, as the mutex is not recursive. If it throws,
    // `next` has not moved and the same number can be delivered again.
    apply();
    current.next = sequence + 1;
    // Waiters of all channels share this condition, so waking just one could miss the batch now
    // due.
    m_changed.notify_all();
    return Outcome::Applied;
}

void InputSequencer::release_waits()
{
    {
        std::lock_guard lock(m_mutex);
        // Never reset. A batch already due is still applied afterwards; only the waiting ends.
        m_released = true;
    }
    m_changed.notify_all();
}

}
