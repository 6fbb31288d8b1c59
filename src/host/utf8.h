// UTF-8 taken one byte at a time, for typed keys and for names alike: a byte that is not part
// of a well-formed character (overlong, surrogate, past U+10FFFF, cut short) is refused as soon
// as it shows, so the caller can take the byte that broke it afresh.
#pragma once

#include <cstdint>

namespace host {

class Utf8Decoder {
  public:
    enum class Step {
        pending,     // taken: the character needs more bytes
        character,   // taken: character() is complete
        not_a_lead,  // refused alone: no character starts with this byte
        broken,      // not taken: the character begun is lost (lost_bytes()); take it afresh
    };

    Step take(std::uint8_t byte);
    char32_t character() const { return value_; }
    // Bytes of the character begun so far: after Step::broken, those that were lost.
    int lost_bytes() const { return lost_; }
    int pending_bytes() const { return taken_; }

  private:
    char32_t value_ = 0;
    int taken_ = 0;
    int needed_ = 0;
    int lost_ = 0;
    std::uint8_t low_ = 0x80, high_ = 0xBF;  // the range the next byte must fall in
};

}  // namespace host
