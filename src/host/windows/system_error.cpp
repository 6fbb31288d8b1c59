#include "host/windows/system_error.h"

#include <array>
#include <cerrno>

namespace host {
namespace {

struct ErrorName {
    DWORD error;
    int errno_value;
};

constexpr std::array<ErrorName, 18> error_names = {{
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},  // "the directory name is invalid": a file where a folder was
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EBUSY},  // another program holds it open without sharing
    {ERROR_LOCK_VIOLATION, EBUSY},     // or has locked the bytes
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_BUFFER_OVERFLOW, ENAMETOOLONG},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},  // links in a loop, or too many of them
}};

}  // namespace

int errno_from(DWORD error) {
    for (const ErrorName& name : error_names) {
        if (name.error == error) return name.errno_value;
    }
    return EIO;
}

bool fail_with_last_error() {
    errno = errno_from(GetLastError());
    return false;
}

}  // namespace host
