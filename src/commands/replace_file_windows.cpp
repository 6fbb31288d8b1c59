// Replacing a file on Windows: a new file beside it, flushed, moved over it with write-through.
#include <windows.h>

#include <cerrno>

#include "commands/replace_file.h"
#include "host/windows/long_path.h"

namespace commands {
namespace {

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        default:
            return EIO;
    }
}

}  // namespace

Replaced replace_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Long paths go in the "\\?\" form.
    const std::wstring file = host::system_path(path);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {errno_of(GetLastError())};
    const std::wstring temporary = host::system_path(path + ".fenedit-new");
    // The attributes (hidden, archive ...) stand for the mode.
    if (const int error = replace_fault(ReplaceStep::create)) return {error};
    const HANDLE out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   attributes & ~FILE_ATTRIBUTE_READONLY, nullptr);
    if (out == INVALID_HANDLE_VALUE) return {errno_of(GetLastError())};
    int error = replace_fault(ReplaceStep::write);
    while (error == 0 && !bytes.empty()) {
        DWORD put = 0;
        const DWORD ask = bytes.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(out, bytes.data(), ask, &put, nullptr)) {
            error = errno_of(GetLastError());
        } else if (put == 0) {
            error = EIO;
        } else {
            bytes = bytes.subspan(put);
        }
    }
    if (error == 0) error = replace_fault(ReplaceStep::sync);
    if (error == 0 && !FlushFileBuffers(out)) error = errno_of(GetLastError());
    if (!CloseHandle(out) && error == 0) error = errno_of(GetLastError());
    if (error == 0) error = replace_fault(ReplaceStep::close);
    if (error == 0) error = replace_fault(ReplaceStep::rename);
    if (error == 0 && !MoveFileExW(temporary.c_str(), file.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = errno_of(GetLastError());
    }
    if (error != 0) {
        DeleteFileW(temporary.c_str());  // the file itself is untouched
        return {error};
    }
    // MOVEFILE_WRITE_THROUGH returns once the move is on the disk: the folder's part too.
    return {replace_fault(ReplaceStep::sync_folder), true};
}

}  // namespace commands
