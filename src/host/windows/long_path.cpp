/*
 * Chooses the spelling in which a path reaches the Windows calls. system_path widens the name and
 * returns it untouched while it and its full path are short; otherwise full_path resolves it
 * before extended_form adds a prefix. That order matters, since the system no longer resolves dots
 * or forward slashes behind the prefix. plain_form takes the prefix off again, and is_root_path
 * accepts either spelling. No state is kept between calls.
 */
#include "host/windows/long_path.h"

#include <windows.h>

#include <vector>

#include "host/windows/wide_text.h"

namespace host {
namespace {

constexpr std::wstring_view verbatim = L"\\\\?\\";
constexpr std::wstring_view verbatim_unc = L"\\\\?\\UNC\\";
constexpr std::wstring_view device = L"\\\\.\\";

}  // namespace

std::wstring extended_form(std::wstring_view full_path) {
    if (full_path.size() < long_path_length || full_path.starts_with(verbatim) ||
        full_path.starts_with(device)) {
        return std::wstring(full_path);
    }
    if (full_path.starts_with(L"\\\\")) {
        // The prefix already ends in a backslash, so both leading ones are dropped.
        return std::wstring(verbatim_unc) + std::wstring(full_path.substr(2));
    }
    return std::wstring(verbatim) + std::wstring(full_path);
}

std::wstring plain_form(std::wstring_view path) {
    // Tested before the shorter prefix, which matches these paths too and would leave
    // "UNC\server\share".
    if (path.starts_with(verbatim_unc)) return L"\\\\" + std::wstring(path.substr(8));
    if (path.starts_with(verbatim)) return std::wstring(path.substr(4));
    return std::wstring(path);
}

bool is_drive_relative(std::wstring_view path) {
    const auto letter = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
    };
    return path.size() >= 2 && letter(path[0]) && path[1] == L':' &&
           (path.size() == 2 || (path[2] != L'\\' && path[2] != L'/'));
}

std::wstring full_path(const std::wstring& path) {
    std::vector<wchar_t> full(path.size() + MAX_PATH);
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return {};
        if (length < full.size()) return {full.data(), length};
        // When the buffer is too small the call returns the size it needs, not a length. The loop
        // asks again because the working directory may change between two calls.
        full.resize(length + 1);
    }
}

bool is_root_path(std::wstring_view full_path) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const auto drive_root = [&](std::wstring_view path) {
        return path.size() >= 2 && path[1] == L':' &&
               (path.size() == 2 || (path.size() == 3 && separator(path[2])));
    };
    // What follows the prefix, and how many of its parts make the root: a server and its share,
    // or a volume's name.
    std::wstring_view rest = full_path;
    std::size_t root_parts = 2;
    if (rest.starts_with(verbatim_unc)) {
        rest.remove_prefix(verbatim_unc.size());
    } else if (rest.starts_with(verbatim) || rest.starts_with(device)) {
        // Both prefixes are four characters long, so one length serves for either.
        rest.remove_prefix(verbatim.size());
        if (rest.size() >= 2 && rest[1] == L':') return drive_root(rest);
        root_parts = 1;
    } else if (rest.size() >= 2 && separator(rest[0]) && separator(rest[1])) {
        rest.remove_prefix(2);
    } else {
        return drive_root(rest);
    }
    std::size_t parts = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Counts where parts begin, so doubled or trailing separators add nothing: "server\share\"
        // has 2 and is a root, "server\share\dir" has 3 and is not.
        if (!separator(rest[i]) && (i == 0 || separator(rest[i - 1]))) ++parts;
    }
    return parts <= root_parts;
}

std::wstring system_path(std::string_view path) {
    const std::wstring wide = utf8_to_wide(path);
    if (wide.size() < long_path_length && !wide.empty() && !is_drive_relative(wide)) {
        // Short, but relative to a working directory that may be long.
        const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        // The size includes the terminating null, so a full path of up to 246 characters passes. A
        // failing call gives 0 and also leaves the name as it is.
        if (needed < long_path_length) return wide;
    }
    if (wide.starts_with(verbatim) || wide.starts_with(device)) return wide;
    // The full path resolves ".", ".." and "/" as the plain form would have.
    const std::wstring full = full_path(wide);
    // A drive-relative name whose full path is short comes back full but without the prefix.
    return full.empty() ? wide : extended_form(full);
}

}  // namespace host
