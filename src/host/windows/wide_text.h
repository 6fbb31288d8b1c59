// Windows' UTF-16 names and our byte strings. A name from the system round-trips exactly, even
// one with an unpaired surrogate, which is kept as its own three-byte sequence (WTF-8).
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string wide_to_utf8(std::wstring_view wide);

// Bytes that are not UTF-8 become U+FFFD, which no file name of ours holds.
std::wstring utf8_to_wide(std::string_view bytes);

}  // namespace host
