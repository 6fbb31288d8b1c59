// A patch as apply takes it: read up to a limit, from standard input or a file alike, and
// parsed within bounds no party comes near, so that no input runs it out of memory or time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "commands/party_json.h"

namespace commands {

// A dump is under 4 KB and nests four objects deep; its widest object has 19 keys.
constexpr std::size_t patch_limit = std::size_t{1} << 20;
constexpr std::string_view patch_limit_text = "1 MiB";
constexpr int patch_depth_limit = 32;
constexpr std::size_t patch_width_limit = 256;  // keys of one object, values of one array

// All of `file` up to patch_limit; nothing, with why, when it cannot be read or holds more.
std::optional<std::string> read_patch(std::FILE* file, std::string& why);

// The same for the file at `path`.
std::optional<std::string> read_patch_file(const std::string& path, std::string& why);

// The one JSON value `text` holds; nothing, with why, for anything else.
std::optional<Json> parse_patch(const std::string& text, std::string& why);

// The file at `path` (UTF-8), open to read bytes; null, with errno set, when it cannot be.
std::FILE* open_patch_file(const std::string& path);

}  // namespace commands
