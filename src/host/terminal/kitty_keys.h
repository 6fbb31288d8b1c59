// The keys of the kitty keyboard protocol (flags 1, "disambiguate"), as console codes: the
// terminals that have it send Esc, Ctrl and Alt keys and the keypad in forms of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/keys.h"

namespace host {

// CSI code ; modifiers u: appends the key's codes, or nothing where the console has none.
// `modifiers` as sent: 1 + the bits (Shift 1, Alt 2, Ctrl 4, ...); 0 when none was sent.
void kitty_key_codes(std::uint32_t code, std::uint32_t modifiers, std::vector<std::uint8_t>& codes);

// CSI X with no numbers, read only while the protocol is on: F1 to F4 are CSI P to S there,
// which elsewhere are the SCO console's F4 to F7.
std::optional<Key> kitty_plain_csi_key(std::uint8_t final_byte);

}  // namespace host
