// The backups' system calls on Windows; the copies go to %LOCALAPPDATA%\fenedit\backups.
#include <windows.h>

#include <cstdlib>
#include <ctime>

#include "character/backup.h"
#include "character/backup_system.h"
#include "host/windows/wide_text.h"

namespace character {
namespace {

const char* why_not_written(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? "There is no room for it."
                                                                       : "It could not be written.";
}

bool write_all(HANDLE file, const char* bytes, DWORD count) {
    while (count > 0) {
        DWORD put = 0;
        if (!WriteFile(file, bytes, count, &put, nullptr) || put == 0) return false;
        bytes += put;
        count -= put;
    }
    return true;
}

}  // namespace

bool make_folders(const std::string& path) {
    const std::wstring wide = host::utf8_to_wide(path);
    // From after the drive ("C:\") or the share ("\\server\share\") on.
    std::size_t start =
        wide.starts_with(L"\\\\") ? wide.find(L'\\', wide.find(L'\\', 2) + 1) : wide.find(L'\\');
    while (start != std::wstring::npos) {
        start = wide.find(L'\\', start + 1);
        const std::wstring part = wide.substr(0, start);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string copy_file(const std::string& source, const std::string& target, bool& taken) {
    const HANDLE in = CreateFileW(host::utf8_to_wide(source).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return "The file could not be read.";
    const std::wstring wide_target = host::utf8_to_wide(target);
    const HANDLE out = CreateFileW(wide_target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(in);  // only read from: nothing to lose
        taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return taken ? "" : why_not_written(error);
    }
    std::string reason;
    static char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
            reason = "The file could not be read.";
            break;
        }
        if (got == 0) break;
        if (!write_all(out, buffer, got)) {
            reason = why_not_written(GetLastError());
            break;
        }
    }
    if (reason.empty() && !FlushFileBuffers(out)) reason = why_not_written(GetLastError());
    if (!CloseHandle(out) && reason.empty()) reason = why_not_written(GetLastError());
    CloseHandle(in);  // only read from: nothing to lose
    if (!reason.empty()) DeleteFileW(wide_target.c_str());
    return reason;
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((host::utf8_to_wide(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(host::wide_to_utf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void remove_file(const std::string& path) {
    DeleteFileW(host::utf8_to_wide(path).c_str());
}

std::string time_stamp(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

std::string backup_folder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0') return {};
    return host::wide_to_utf8(local) + "\\fenedit\\backups";
}

}  // namespace character
