// Keys as the console delivers them: a code and whether it came after a 0 (an extended key).
#pragma once

#include <cstdint>

namespace host {

struct Key {
    std::uint8_t code;
    bool extended;
    friend constexpr bool operator==(Key, Key) = default;
};

constexpr Key key_backspace{0x08, false};
constexpr Key key_tab{0x09, false};
constexpr Key key_enter{0x0D, false};
constexpr Key key_esc{0x1B, false};
constexpr Key key_ctrl_s{0x13, false};
constexpr Key key_ctrl_l{0x0C, false};
constexpr Key key_ctrl_r{0x12, false};
constexpr Key key_ctrl_y{0x19, false};

constexpr Key key_f1{0x3B, true};
constexpr Key key_f2{0x3C, true};
constexpr Key key_f3{0x3D, true};
constexpr Key key_f4{0x3E, true};
constexpr Key key_f5{0x3F, true};
constexpr Key key_f6{0x40, true};
constexpr Key key_f7{0x41, true};
constexpr Key key_f8{0x42, true};
constexpr Key key_f9{0x43, true};
constexpr Key key_f10{0x44, true};
constexpr Key key_f11{0x85, true};
constexpr Key key_f12{0x86, true};
constexpr Key key_home{0x47, true};
constexpr Key key_up{0x48, true};  // a plain 0x48 is 'H', and does nothing
constexpr Key key_pgup{0x49, true};
constexpr Key key_left{0x4B, true};
constexpr Key key_right{0x4D, true};
constexpr Key key_end{0x4F, true};
constexpr Key key_down{0x50, true};
constexpr Key key_pgdn{0x51, true};
constexpr Key key_insert{0x52, true};
constexpr Key key_delete{0x53, true};
constexpr Key key_alt_backspace{0x0E, true};  // the PC's scan code for Alt with Backspace
constexpr Key key_alt_0{0x81, true};  // ESC 0: the PC's scan code for Alt with the top row's 0

constexpr Key plain_key(std::uint8_t code) {
    return Key{code, false};
}

}  // namespace host
