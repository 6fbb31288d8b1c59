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
        return std::wstring(verbatim_unc) + std::wstring(full_path.substr(2));
    }
    return std::wstring(verbatim) + std::wstring(full_path);
}

std::wstring plain_form(std::wstring_view path) {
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

std::wstring system_path(std::string_view path) {
    const std::wstring wide = utf8_to_wide(path);
    if (wide.size() < long_path_length && !wide.empty() && !is_drive_relative(wide)) {
        // Short, but relative to a working directory that may be long.
        const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (needed < long_path_length) return wide;
    }
    if (wide.starts_with(verbatim) || wide.starts_with(device)) return wide;
    // The full path resolves ".", ".." and "/" as the plain form would have.
    std::vector<wchar_t> full(wide.size() + MAX_PATH);
    for (;;) {
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return wide;
        if (length < full.size()) return extended_form({full.data(), length});
        full.resize(length + 1);
    }
}

}  // namespace host
