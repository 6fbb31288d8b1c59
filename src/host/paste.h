// A paste, as a terminal in bracketed-paste mode marks it: it arrives whole as the key
// `key_paste`, and its text is then read with pasted_text(). Screens that take no paste ignore
// the key, as they ignore every extended key they do not know; so a paste is never keys.
#pragma once

#include <string>
#include <string_view>

#include "host/keys.h"

namespace host {

// No PC scan code: the console delivers it only for a paste.
constexpr Key key_paste{0xFD, true};

// The most bytes of one paste that are kept; the rest is dropped, never typed.
constexpr std::size_t paste_limit = 65536;

// The text of the last key_paste read, as UTF-8, line breaks and other controls included.
const std::string& pasted_text();
// For the backends, as they hand out key_paste.
void set_pasted_text(std::string text);

// The characters of a UTF-8 text that code page 437 has, as its codes; controls, characters it
// lacks and broken bytes are dropped.
std::string printable_cp437(std::string_view utf8);

}  // namespace host
