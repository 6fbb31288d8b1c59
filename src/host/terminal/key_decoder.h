// Terminal key bytes to console codes: a state machine fed one byte at a time, with the time
// each byte came, so a lone Esc can be told from the start of a key's escape sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

constexpr int default_escape_delay_ms = 40;

// ESCDELAY as terminals' users set it: milliseconds; anything else leaves the default.
int escape_delay_from(const char* escdelay);

class KeyDecoder {
  public:
    explicit KeyDecoder(int escape_delay_ms = default_escape_delay_ms, bool latin1 = false);

    // Takes one byte that arrived at `ms`; appends the codes of any key it completes.
    void feed(std::uint8_t byte, std::int64_t ms, std::vector<std::uint8_t>& codes);
    // While a key is half received: the last moment at which the rest of it may come.
    std::optional<std::int64_t> deadline() const;
    // At `ms` past the deadline: a lone Esc is delivered, an unfinished sequence dropped.
    void expire(std::int64_t ms, std::vector<std::uint8_t>& codes);

  private:
    enum class State { ground, escape, csi, ss3, linux_fkey, utf8 };

    void ground(std::uint8_t byte, std::int64_t ms, std::vector<std::uint8_t>& codes);
    void finish_csi(std::uint8_t final_byte, std::vector<std::uint8_t>& codes);
    void finish_ss3(std::uint8_t final_byte, std::vector<std::uint8_t>& codes);

    int delay_;
    bool latin1_;
    State state_ = State::ground;
    std::int64_t last_ms_ = 0;
    std::string parameters_;  // a CSI's parameter bytes, as they came
    bool overlong_ = false;   // a sequence too long to be a key: dropped when it ends
    char32_t utf8_value_ = 0;
    int utf8_left_ = 0;
    char32_t utf8_minimum_ = 0;  // below this the encoding was overlong
};

}  // namespace host
