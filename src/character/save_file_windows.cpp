// The save file's system calls on Windows: CreateFileW, ReadFile, WriteFile and
// FlushFileBuffers. The handle is kept as a C runtime descriptor, which owns it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "character/save_file_system.h"
#include "host/windows/long_path.h"
#include "host/windows/system_error.h"
#include "host/windows/wide_text.h"

namespace character::save_system {
namespace {

int errno_of(DWORD error) {
    return host::errno_from(error);
}

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The path with every link resolved, as the system names it; empty when it cannot be told.
std::wstring final_path(const std::wstring& path) {
    const HANDLE opened =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {};
    std::wstring name(MAX_PATH, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(opened, name.data(), static_cast<DWORD>(name.size()), 0);
    if (length >= name.size()) {
        name.resize(length);
        length = GetFinalPathNameByHandleW(opened, name.data(), static_cast<DWORD>(name.size()), 0);
    }
    CloseHandle(opened);
    if (length == 0 || length >= name.size()) return {};
    name.resize(length);
    return name;
}

// Only symbolic links and junctions lead elsewhere; other reparse points (cloud placeholders,
// deduplicated or compressed files) are the file itself.
bool is_link(DWORD reparse_tag) {
    return reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT;
}

bool names_a_link(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           is_link(found.dwReserved0);
}

}  // namespace

Named name_to_open(const std::string& path) {
    std::wstring file = host::system_path(path);
    if (names_a_link(file)) {
        const std::wstring target = final_path(file);
        const std::size_t separator = file.find_last_of(L"\\/");
        const std::wstring folder =
            final_path(separator == std::wstring::npos ? L"." : file.substr(0, separator + 1));
        const std::wstring inside = folder.ends_with(L'\\') ? folder : folder + L'\\';
        if (target.empty()) return {{}, false, ENOENT};
        if (folder.empty() || target.compare(0, inside.size(), inside) != 0) return {{}, true, 0};
        file = target;
    }
    Named result{host::wide_to_utf8(host::plain_form(file))};
    // The handle's own type settles it for what was actually opened.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return result;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        result.error = ENODEV;
    } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // Windows refuses to write a read-only file; wine lets its root user, so it is asked here.
        result.error = EACCES;
    }
    return result;
}

Opened open_for_update(const std::string& file) {
    Opened result;
    const std::wstring name = host::system_path(file);
    // A link put in its place since the check is opened as itself, and refused below.
    const HANDLE opened =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        // A folder is refused as one to which access is denied.
        result.error = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                           ? EISDIR
                           : errno_of(error);
        return result;
    }
    result.fd = _open_osfhandle(reinterpret_cast<intptr_t>(opened), _O_RDWR | _O_BINARY);
    if (result.fd < 0) {
        CloseHandle(opened);
        result.error = EIO;
        return result;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(opened) != FILE_TYPE_DISK) {
        result.known = true;
    } else if (GetFileInformationByHandle(opened, &information)) {
        result.known = true;
        // A reparse point whose kind cannot be told is taken for a link.
        FILE_ATTRIBUTE_TAG_INFO tag{};
        const bool reparse = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const bool link = reparse && (!GetFileInformationByHandleEx(opened, FileAttributeTagInfo,
                                                                    &tag, sizeof tag) ||
                                      is_link(tag.ReparseTag));
        result.regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !link;
        result.size =
            static_cast<std::int64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
        result.identity = {information.dwVolumeSerialNumber,
                           static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
                               information.nFileIndexLow};
    }
    return result;
}

Moved read_some(int fd, std::uint8_t* bytes, std::size_t count) {
    DWORD got = 0;
    if (!ReadFile(handle_of(fd), bytes, static_cast<DWORD>(count), &got, nullptr)) {
        return {0, errno_of(GetLastError())};
    }
    return {static_cast<long>(got), 0};
}

Moved write_some(int fd, const std::uint8_t* bytes, std::size_t count) {
    DWORD put = 0;
    if (!WriteFile(handle_of(fd), bytes, static_cast<DWORD>(count), &put, nullptr)) {
        return {0, errno_of(GetLastError())};
    }
    return {static_cast<long>(put), 0};
}

int seek_to(int fd, long offset) {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    return SetFilePointerEx(handle_of(fd), distance, nullptr, FILE_BEGIN)
               ? 0
               : errno_of(GetLastError());
}

int sync_file(int fd) {
    return FlushFileBuffers(handle_of(fd)) ? 0 : errno_of(GetLastError());
}

int close_file(int fd) {
    return _close(fd) == 0 ? 0 : EIO;
}

}  // namespace character::save_system
