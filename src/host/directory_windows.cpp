// The directory services on Windows: UTF-16 names as UTF-8 bytes, "\" between directories.
#include <windows.h>

#include <vector>

#include "host/directory.h"
#include "host/windows/wide_text.h"

namespace host {
namespace {

constexpr DWORD unlisted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;

// "C:\" or "\\server\share\": a drive's root, which has no parent.
bool is_root(const std::wstring& path) {
    wchar_t root[MAX_PATH + 1] = {};
    const std::wstring directory = path.ends_with(L'\\') ? path : path + L'\\';
    return GetVolumePathNameW(directory.c_str(), root, MAX_PATH + 1) &&
           CompareStringOrdinal(root, -1, directory.c_str(), -1, TRUE) == CSTR_EQUAL;
}

class WindowsDirectoryService : public DirectoryService {
  public:
    std::optional<std::string> working_directory() override {
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            const DWORD length =
                GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
            if (length == 0) return std::nullopt;
            if (length < buffer.size()) return wide_to_utf8({buffer.data(), length});
            buffer.resize(length + 1);
        }
    }

    bool change_directory(const std::string& path) override {
        return SetCurrentDirectoryW(utf8_to_wide(path).c_str()) != FALSE;
    }

    bool list_directory(const std::string& path, const EntryVisitor& visit) override {
        std::wstring directory = utf8_to_wide(path);
        const bool root = is_root(directory);
        if (!directory.ends_with(L'\\')) directory += L'\\';
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileExW((directory + L'*').c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) return false;
        bool ok = true;
        for (;;) {
            const std::wstring_view name = found.cFileName;
            const bool skipped =
                (found.dwFileAttributes & unlisted) != 0 || name == L"." || (name == L".." && root);
            if (!skipped) {
                const bool is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (!visit(wide_to_utf8(name),
                           is_directory ? EntryKind::directory : EntryKind::file)) {
                    break;
                }
            }
            if (!FindNextFileW(search, &found)) {
                ok = GetLastError() == ERROR_NO_MORE_FILES;
                break;
            }
        }
        FindClose(search);
        return ok;
    }
};

WindowsDirectoryService windows_service;

}  // namespace

DirectoryService& system_directory_service() {
    return windows_service;
}

const char path_separator = '\\';

}  // namespace host
