// A path as a terminal pastes it when a file is dropped on it: quoted, with blanks escaped, as
// a file:// address, or with a line break after it; taken back to the path itself.
#pragma once

#include <string>
#include <string_view>

namespace screen {

// The path that `text` names, or an empty text when it holds none (a line break inside it, an
// address of another host, nothing but blanks). `separator` is the host's: where it is "\",
// a backslash separates directories and escapes nothing.
std::string pasted_path(std::string_view text, char separator);

}  // namespace screen
