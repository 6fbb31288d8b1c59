// Paths longer than Windows' old limit of 260 characters: the calls take them in the "\\?\"
// form, which has no limit but is taken as it stands, so it is made from the full path.
#pragma once

#include <string>
#include <string_view>

namespace host {

// From this length on a path goes to the system in the "\\?\" form (folders are made only
// below 248 in the plain one).
constexpr std::size_t long_path_length = 248;

// `path` (UTF-8) as the system's calls should get it: as it is while it is short, else its full
// path in the "\\?\" form ("\\?\UNC\server\share\..." for a network path). A drive-relative
// name is always made full, so that its folder is that drive's current one.
std::wstring system_path(std::string_view path);

// "C:PARTY1.SAV" or "C:": a name in the current folder of a drive, which may not be the current
// drive.
bool is_drive_relative(std::wstring_view path);

// The "\\?\" form of a full path that is long, else the path as it is.
std::wstring extended_form(std::wstring_view full_path);

// A path without its "\\?\" prefix, as the user writes it.
std::wstring plain_form(std::wstring_view path);

// `path` made full against the working directory (or a drive's own current folder); empty when
// the system cannot.
std::wstring full_path(const std::wstring& path);

// Whether a full path names a root, which has no parent: "C:\", "\\server\share\" or a volume
// by its name ("\\?\Volume{...}\"). A volume mounted in a folder is not one: ".." leads on.
bool is_root_path(std::wstring_view full_path);

}  // namespace host
