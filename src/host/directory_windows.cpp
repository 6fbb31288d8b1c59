// The directory services on Windows: UTF-16 names as UTF-8 bytes, "\" between directories,
// paths of any length, and errno set from the system's error on every failure.
#include <windows.h>

#include <cerrno>
#include <vector>

#include "host/directory.h"
#include "host/windows/long_path.h"
#include "host/windows/system_error.h"
#include "host/windows/wide_text.h"

namespace host {
namespace {

// Any one of these bits is enough to leave an entry out.
constexpr DWORD unlisted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;

class WindowsDirectoryService : public DirectoryService {
  public:
    std::optional<std::string> working_directory() override {
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            // On success the length leaves out the closing zero; when the buffer is too small, it
            // is the size needed with it. So only a length below the buffer's size means the path
            // is there: 300 characters against 261 give 301, and the next round has 302. It loops
            // because the directory may change between two calls.
            const DWORD length =
                GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
            if (length == 0) {
                fail_with_last_error();
                return std::nullopt;
            }
            if (length < buffer.size()) return wide_to_utf8(plain_form({buffer.data(), length}));
            buffer.resize(length + 1);
        }
    }

    bool change_directory(const std::string& path) override {
        return SetCurrentDirectoryW(system_path(path).c_str()) || fail_with_last_error();
    }

    bool list_directory(const std::string& path, const EntryVisitor& visit) override {
        std::wstring directory = system_path(path);
        const std::wstring full = full_path(directory);
        // Judged by the full path, so that a relative path leading to a root counts as one; the
        // path as given serves when there is no full one.
        const bool root = is_root_path(full.empty() ? directory : full);
        // A root such as "C:\" ends in its separator already.
        if (!directory.ends_with(L'\\')) directory += L'\\';
        WIN32_FIND_DATAW found{};
        // This call already yields the first entry, so the loop handles `found` before asking for
        // the next.
        const HANDLE search = FindFirstFileExW((directory + L'*').c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) return fail_with_last_error();
        bool ok = true, parent_listed = false, stopped = false;
        for (;;) {
            const std::wstring_view name = found.cFileName;
            // Noted before the skipping, so that a ".." left out for its attributes is not added
            // again at the end.
            parent_listed = parent_listed || name == L"..";
            const bool skipped =
                (found.dwFileAttributes & unlisted) != 0 || name == L"." || (name == L".." && root);
            if (!skipped) {
                const bool is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (!visit(wide_to_utf8(name),
                           is_directory ? EntryKind::directory : EntryKind::file)) {
                    // A stop by the visitor is still a success, but the visitor must not be called
                    // again for an added "..".
                    stopped = true;
                    break;
                }
            }
            if (!FindNextFileW(search, &found)) {
                // Running out of entries is the normal end; any other error fails the listing.
                ok = GetLastError() == ERROR_NO_MORE_FILES || fail_with_last_error();
                break;
            }
        }
        const int error = errno;
        FindClose(search);
        errno = error;  // why the listing failed, not what closing made of it
        // A volume mounted in a folder lists no ".." of its own, though the folder has a parent.
        if (ok && !stopped && !root && !parent_listed) visit("..", EntryKind::directory);
        return ok;
    }
};

WindowsDirectoryService windows_service;

}  // namespace

DirectoryService& system_directory_service() {
    return windows_service;
}

const char path_separator = '\\';

std::string last_path_part(const std::string& path) {
    // With no separator, npos + 1 wraps to 0 and the whole path is returned; after a trailing one
    // the result is empty.
    return path.substr(path.find_last_of("\\/") + 1);
}

bool is_absolute_path(const std::string& path) {
    // "C:name" and "\name" do not count: they hang on the current directory or drive.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with("\\\\");
}

}  // namespace host
