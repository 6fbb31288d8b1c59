// The backend for tests: keys from a script, a clock that jumps instead of sleeping, and a
// snapshot of the screen at every wait. A program that asks for more keys than the script has
// is stopped with ScriptExhausted instead of hanging.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/backend.h"
#include "host/keys.h"
#include "host/mouse.h"

namespace test {

struct ScriptExhausted : std::runtime_error {
    ScriptExhausted()
        : std::runtime_error("the program asked for a key the script does not have") {}
};

struct Frame {
    host::TextScreen screen;
    bool waiting_for_key;  // false: taken at a clock wait
    std::int64_t time_ms;
};

class ScriptedBackend : public host::Backend {
  public:
    // Each host::key_mouse among the keys stands for the next of `mouse_events`: the event
    // that mouse_event() gives once the program has read it.
    explicit ScriptedBackend(std::vector<host::Key> keys = {},
                             std::vector<host::MouseEvent> mouse_events = {});

    void add_keys(const std::vector<host::Key>& keys);
    // When each key arrives, by the program clock: the clock jumps there as the key is read,
    // so that a wait between two keys shows. Keys past the list arrive at once.
    void set_key_times(std::vector<std::int64_t> times) { key_times_ = std::move(times); }
    // Each host::key_paste among the keys stands for the next of these texts (UTF-8), which
    // pasted_text() gives once the program has read it.
    void set_pastes(std::vector<std::string> texts) { pastes_ = std::move(texts); }
    void add_text(std::string_view cp437_text);  // plain keys, one per character

    std::uint8_t read_code() override;
    std::int64_t now_ms() override { return now_; }
    void sleep_until(std::int64_t ms) override;
    void present(const host::TextScreen& screen) override;
    void repaint() override { ++repaints_; }

    // One frame per key asked for and per clock wait, in order.
    const std::vector<Frame>& frames() const { return frames_; }
    // The frames taken while the program waited for a key: frame k is the screen as the
    // program showed it when it asked for key k.
    std::vector<Frame> key_frames() const;
    std::size_t keys_left() const { return codes_.size() - next_; }
    int presents() const { return presents_; }
    int repaints() const { return repaints_; }

  private:
    std::vector<std::uint8_t> codes_;
    std::vector<bool> starts_key_;  // whether codes_[i] is the first code of a key
    std::vector<host::MouseEvent> mouse_events_;
    std::size_t next_mouse_event_ = 0;
    std::vector<std::int64_t> key_times_;
    std::vector<std::string> pastes_;
    std::size_t next_paste_ = 0;
    std::size_t keys_read_ = 0;
    std::size_t next_ = 0;
    std::int64_t now_ = 0;
    host::TextScreen shown_{};
    std::vector<Frame> frames_;
    int presents_ = 0;
    int repaints_ = 0;
};

}  // namespace test
