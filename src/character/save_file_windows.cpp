// The save file's and the backups' system calls on Windows: CreateFileW, ReadFile, WriteFile,
// FlushFileBuffers and their kin. A handle is kept as a C runtime descriptor, which owns it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "character/save_file_calls.h"
#include "host/windows/long_path.h"
#include "host/windows/system_error.h"
#include "host/windows/wide_text.h"

namespace character {
namespace {

// A name that is taken is told apart too, for a backup's copy that must be new.
int errno_of(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
                                                                       : host::errno_from(error);
}

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The path of an opened file or folder with every link resolved, as the system names it;
// empty when it cannot be told.
std::wstring final_path_of(HANDLE opened) {
    std::wstring name(MAX_PATH, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(opened, name.data(), static_cast<DWORD>(name.size()), 0);
    // Too small: Windows says how large it must be, wine only ERROR_MORE_DATA; a path has at
    // most 32767 characters.
    if (length >= name.size() || (length == 0 && GetLastError() == ERROR_MORE_DATA)) {
        name.resize(32768);
        length = GetFinalPathNameByHandleW(opened, name.data(), static_cast<DWORD>(name.size()), 0);
    }
    if (length == 0 || length >= name.size()) return {};
    name.resize(length);
    return name;
}

std::wstring final_path(const std::wstring& path) {
    const HANDLE opened =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {};
    std::wstring name = final_path_of(opened);
    CloseHandle(opened);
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

// The folder a path lists its file in. A drive's root keeps its separator; another folder is
// named without it, which the "\\?\" form of a long path needs.
std::wstring folder_of(const std::wstring& name) {
    const std::size_t separator = name.find_last_of(L"\\/");
    const bool root =
        separator != std::wstring::npos && separator > 0 && name[separator - 1] == L':';
    return separator == std::wstring::npos ? L"." : name.substr(0, separator + (root ? 1 : 0));
}

Opened descriptor_of(HANDLE opened, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(opened), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(opened);
        return {-1, EIO};
    }
    return {fd, 0};
}

Opened open_in_folder(const std::string& path, bool update) {
    const std::wstring name = host::system_path(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {-1, EISDIR};
        // Windows refuses to write a read-only file; wine lets its root user, so it is asked here.
        if (update && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return {-1, EACCES};
    }
    const HANDLE opened =
        CreateFileW(name.c_str(), update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    update ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {-1, errno_of(GetLastError())};
    if (GetFileType(opened) == FILE_TYPE_DISK) {
        // Where the opened file really is, whatever links led there: inside the folder or refused.
        const std::wstring folder = final_path(folder_of(name));
        const std::wstring inside = folder.ends_with(L'\\') ? folder : folder + L'\\';
        const std::wstring target = final_path_of(opened);
        if (folder.empty() || target.empty()) {
            // Wine cannot name a long path's final form: then only a file that is no link of its
            // own is taken, as it stands.
            if (names_a_link(name)) {
                CloseHandle(opened);
                return {-1, EIO};
            }
        } else if (target.compare(0, inside.size(), inside) != 0) {
            CloseHandle(opened);
            return {-1, EXDEV};
        }
    }
    return descriptor_of(opened, update ? _O_RDWR : _O_RDONLY);
}

FileStatus status(int fd) {
    const HANDLE opened = handle_of(fd);
    if (GetFileType(opened) != FILE_TYPE_DISK) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(opened, &information)) return {.error = EIO};
    FileStatus result;
    // Opened through any link, so a reparse point left is no link (a cloud placeholder, a
    // deduplicated file): the file itself.
    result.regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    result.size =
        static_cast<std::int64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    result.modified = static_cast<std::int64_t>(information.ftLastWriteTime.dwHighDateTime) << 32 |
                      information.ftLastWriteTime.dwLowDateTime;
    result.identity = {
        information.dwVolumeSerialNumber,
        static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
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

// Holes are not told apart here: the whole file is data.
Sought seek(int fd, std::int64_t offset, SeekFrom from) {
    LARGE_INTEGER size{};
    if (from == SeekFrom::next_hole) {
        if (!GetFileSizeEx(handle_of(fd), &size)) return {-1, errno_of(GetLastError())};
        return {size.QuadPart, 0};
    }
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    if (!SetFilePointerEx(handle_of(fd), distance, nullptr, FILE_BEGIN)) {
        return {-1, errno_of(GetLastError())};
    }
    return {offset, 0};
}

int sync_file(int fd) {
    return FlushFileBuffers(handle_of(fd)) ? 0 : errno_of(GetLastError());
}

int close_file(int fd) {
    return _close(fd) == 0 ? 0 : EIO;
}

int resize(int fd, std::int64_t size) {
    LARGE_INTEGER distance{};
    distance.QuadPart = size;
    const HANDLE opened = handle_of(fd);
    if (!SetFilePointerEx(opened, distance, nullptr, FILE_BEGIN) || !SetEndOfFile(opened)) {
        return errno_of(GetLastError());
    }
    return 0;
}

int make_folder(const std::string& path) {
    return CreateDirectoryW(host::system_path(path).c_str(), nullptr) ? 0
                                                                      : errno_of(GetLastError());
}

// The path the system has for an open folder, in the "\\?\" form, with `name` after it.
std::wstring path_in(int folder, const std::string& name) {
    const std::wstring base = final_path_of(handle_of(folder));
    if (base.empty()) return {};
    return (base.ends_with(L'\\') ? base : base + L'\\') + host::utf8_to_wide(name);
}

// A folder held without FILE_SHARE_DELETE: no one can rename or remove it while it is held,
// so the path it was opened by keeps leading to it.
Opened open_folder_by(const std::wstring& path, DWORD flags) {
    const HANDLE opened = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {-1, errno_of(GetLastError())};
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(opened, &information)) {
        CloseHandle(opened);
        return {-1, EIO};
    }
    // Opened as it stands: a link is refused, never followed.
    if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && names_a_link(path)) {
        CloseHandle(opened);
        return {-1, ELOOP};
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(opened);
        return {-1, ENOTDIR};
    }
    return descriptor_of(opened, _O_RDONLY);
}

Opened open_folder(const std::string& path) {
    return open_folder_by(host::system_path(path), 0);
}

Opened open_folder_at(int folder, const std::string& name, bool make) {
    const std::wstring path = path_in(folder, name);
    if (path.empty()) return {-1, EIO};
    if (make && !CreateDirectoryW(path.c_str(), nullptr)) {
        const int error = errno_of(GetLastError());
        if (error != EEXIST) return {-1, error};
    }
    return open_folder_by(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

// The folders under %LOCALAPPDATA% are the user's own by the system's rights.
FolderStatus folder_status(int folder) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle_of(folder), &information)) return {.error = EIO};
    return {0, (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, true, true};
}

int make_private(int) {
    return 0;
}

// The rights, attributes and streams of a file replaced are kept by ReplaceFileW, not here.
Opened create_at(int folder, const std::string& name, const FileStatus*) {
    const std::wstring path = path_in(folder, name);
    if (path.empty()) return {-1, EIO};
    const HANDLE opened = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {-1, errno_of(GetLastError())};
    return descriptor_of(opened, _O_WRONLY);
}

Opened open_at(int folder, const std::string& name) {
    const std::wstring path = path_in(folder, name);
    if (path.empty()) return {-1, EIO};
    if (names_a_link(path)) return {-1, ELOOP};
    // Shared for deletion, so that this run may remove what it has open.
    const HANDLE opened = CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {-1, errno_of(GetLastError())};
    return descriptor_of(opened, _O_RDONLY);
}

FileStatus status_at(int folder, const std::string& name) {
    const std::wstring path = path_in(folder, name);
    if (path.empty()) return {.error = EIO};
    const HANDLE opened = CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {.error = errno_of(GetLastError())};
    const int fd = descriptor_of(opened, _O_RDONLY).fd;
    if (fd < 0) return {.error = EIO};
    FileStatus result = status(fd);
    _close(fd);  // only looked at
    result.link = names_a_link(path);
    if (result.link) result.regular = false;
    return result;
}

// Over a file that is there, ReplaceFileW, which keeps its rights, attributes and streams.
int rename_at(int folder, const std::string& from, const std::string& to) {
    const std::wstring source = path_in(folder, from), target = path_in(folder, to);
    if (source.empty() || target.empty()) return EIO;
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                            nullptr, nullptr)
                   ? 0
                   : errno_of(GetLastError());
    }
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)
               ? 0
               : errno_of(GetLastError());
}

int remove_at(int folder, const std::string& name) {
    const std::wstring path = path_in(folder, name);
    if (path.empty()) return EIO;
    return DeleteFileW(path.c_str()) ? 0 : errno_of(GetLastError());
}

int list_folder(int folder, std::vector<std::string>& names) {
    const std::wstring path = path_in(folder, "*");
    if (path.empty()) return EIO;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
    do {
        names.push_back(host::wide_to_utf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return 0;
}

// A folder's entries reach the disk with the rename written through.
int sync_folder(int) {
    return 0;
}

// A file held open without FILE_SHARE_DELETE cannot be removed: no other mark is needed.
bool hold(int) {
    return true;
}

// "\\?\C:\..." as "C:\...", "\\?\UNC\server\..." as "\\server\...".
std::string shown_path(const std::wstring& path) {
    std::wstring plain = path;
    if (plain.starts_with(L"\\\\?\\UNC\\")) {
        plain = L"\\\\" + plain.substr(8);
    } else if (plain.starts_with(L"\\\\?\\")) {
        plain = plain.substr(4);
    }
    return host::wide_to_utf8(plain);
}

std::string real_folder(const std::string& path) {
    const std::wstring folder = final_path(folder_of(host::system_path(path)));
    return folder.empty() ? std::string() : shown_path(folder);
}

Located locate_in_folder(const std::string& path) {
    const Opened opened = open_in_folder(path, false);
    if (opened.fd < 0) return {.error = opened.error};
    // The file's own name and folder, whatever link within the folder led to it.
    const std::wstring target = final_path_of(handle_of(opened.fd));
    const std::size_t separator = target.find_last_of(L'\\');
    if (target.empty() || separator == std::wstring::npos) {
        _close(opened.fd);  // only looked at
        return {.error = EIO};
    }
    const Opened folder = open_folder_by(target.substr(0, separator), 0);
    if (folder.fd < 0) {
        _close(opened.fd);  // only looked at
        return {.error = folder.error};
    }
    return {opened.fd, folder.fd, host::wide_to_utf8(target.substr(separator + 1)), 0};
}

}  // namespace

const SaveFileCalls system_save_file_calls = {
    open_in_folder, status,         read_some,        write_some,   seek,
    sync_file,      close_file,     resize,           real_folder,  make_folder,
    open_folder,    open_folder_at, folder_status,    make_private, create_at,
    open_at,        status_at,      rename_at,        remove_at,    list_folder,
    sync_folder,    hold,           locate_in_folder,
};

SaveFileCalls save_file_calls = system_save_file_calls;

}  // namespace character
