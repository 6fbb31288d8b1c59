/*
 * Builds a code point from bytes fed one by one: the lead byte sets the length, the first bits and
 * the range of the second byte, and each later byte adds six bits. While taken_ is 0, the next
 * byte is read as a lead.
 */
#include "host/utf8.h"

namespace host {

Utf8Decoder::Step Utf8Decoder::take(std::uint8_t byte) {
    if (taken_ == 0) {
        low_ = 0x80;
        high_ = 0xBF;
        if (byte < 0x80) {
            value_ = byte;
            return Step::character;
        }
        // The second byte's range rules out overlong forms, surrogates and code points past
        // U+10FFFF at once.
        if (byte >= 0xC2 && byte <= 0xDF) {
            needed_ = 2;
            value_ = byte & 0x1Fu;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            needed_ = 3;
            value_ = byte & 0x0Fu;
            if (byte == 0xE0) low_ = 0xA0;
            if (byte == 0xED) high_ = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            needed_ = 4;
            value_ = byte & 0x07u;
            if (byte == 0xF0) low_ = 0x90;
            if (byte == 0xF4) high_ = 0x8F;
        } else {
            return Step::not_a_lead;
        }
        taken_ = 1;
        return Step::pending;
    }
    if (byte < low_ || byte > high_) {
        // The count is kept before taken_ goes back to 0, which makes the refused byte count as a
        // lead when it is passed in again.
        lost_ = taken_;
        taken_ = 0;
        return Step::broken;
    }
    // Only the second byte can have a narrowed range.
    low_ = 0x80;
    high_ = 0xBF;
    // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    value_ = (value_ << 6) | (byte & 0x3Fu);
    if (++taken_ < needed_) return Step::pending;
    taken_ = 0;
    return Step::character;
}

}  // namespace host
