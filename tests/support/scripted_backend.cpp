/*
 * Plays back a scripted list of keys as single codes and records the screen at each wait. Keys are
 * flattened into codes, with a parallel flag marking where each key begins. A read at such a mark
 * counts as a wait: it stores a frame, then may move the clock. Presenting only replaces the
 * current screen, so a screen replaced before the next wait leaves no frame.
 */
#include "support/scripted_backend.h"

#include <algorithm>
#include <utility>

#include "host/paste.h"

namespace test {

ScriptedBackend::ScriptedBackend(std::vector<host::Key> keys,
                                 std::vector<host::MouseEvent> mouse_events)
    : mouse_events_(std::move(mouse_events)) {
    add_keys(keys);
}

void ScriptedBackend::add_keys(const std::vector<host::Key>& keys) {
    for (const host::Key key : keys) {
        // An extended key takes two reads, 0 and then its code; only the 0 is flagged as a start.
        if (key.extended) {
            codes_.push_back(0);
            starts_key_.push_back(true);
            codes_.push_back(key.code);
            starts_key_.push_back(false);
        } else {
            codes_.push_back(key.code);
            starts_key_.push_back(true);
        }
    }
}

void ScriptedBackend::add_text(std::string_view cp437_text) {
    for (const char c : cp437_text) add_keys({host::plain_key(static_cast<std::uint8_t>(c))});
}

std::uint8_t ScriptedBackend::read_code() {
    // A scan code after its 0 is part of the same key: no new wait, no new frame.
    if (next_ < codes_.size() && !starts_key_[next_]) {
        // The event is set before the code is returned, so it is in place when the program acts on
        // the key.
        if (codes_[next_] == host::key_mouse.code && next_mouse_event_ < mouse_events_.size()) {
            host::set_mouse_event(mouse_events_[next_mouse_event_++]);
        }
        if (codes_[next_] == host::key_paste.code && next_paste_ < pastes_.size()) {
            host::set_pasted_text(pastes_[next_paste_++]);
        }
        return codes_[next_++];
    }
    // Stored before the exhaustion check, so the screen at the unanswered request is kept too,
    // with the time before any jump.
    frames_.push_back(Frame{shown_, true, now_});
    if (next_ == codes_.size()) throw ScriptExhausted();
    // Times are indexed by key, not by code, and an earlier time never turns the clock back: at
    // 500, a key time of 300 leaves 500.
    if (keys_read_ < key_times_.size()) now_ = std::max(now_, key_times_[keys_read_]);
    ++keys_read_;
    return codes_[next_++];
}

void ScriptedBackend::sleep_until(std::int64_t ms) {
    frames_.push_back(Frame{shown_, false, now_});
    now_ = std::max(now_, ms);
}

void ScriptedBackend::present(const host::TextScreen& screen) {
    shown_ = screen;
    ++presents_;
}

std::vector<Frame> ScriptedBackend::key_frames() const {
    std::vector<Frame> waits;
    std::copy_if(frames_.begin(), frames_.end(), std::back_inserter(waits),
                 [](const Frame& f) { return f.waiting_for_key; });
    return waits;
}

}  // namespace test
