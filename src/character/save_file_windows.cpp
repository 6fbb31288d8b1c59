// The save file on Windows: CreateFileW, ReadFile, WriteFile and FlushFileBuffers, each result
// checked. The handle is kept as a C runtime descriptor, which owns it. The fault seam is
// POSIX's alone: the tests that use it run there.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "character/save_file.h"
#include "host/windows/wide_text.h"

namespace character {
namespace {

int opens_allowed = -1;
int refused_error = 0;

SaveFailure failure_of_error(int error) {
    switch (error) {
        case ENOENT:
            return SaveFailure::missing;
        case EACCES:
        case EPERM:
        case EROFS:
            return SaveFailure::not_permitted;
        default:
            return SaveFailure::read_failed;
    }
}

SaveFailure failure_of_open(DWORD error, DWORD attributes) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return SaveFailure::missing;
        case ERROR_ACCESS_DENIED:
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return SaveFailure::not_regular;
            }
            return SaveFailure::not_permitted;
        case ERROR_SHARING_VIOLATION:  // another program holds it open
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return SaveFailure::not_permitted;
        default:
            return SaveFailure::read_failed;
    }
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

// The file a path names: itself when it is no link, else the link's final target, which must
// lie inside the folder the path is listed in. Empty with `failure` set when it does not.
std::wstring file_to_open(const std::wstring& path, DWORD attributes, SaveFailure& failure) {
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    const std::wstring target = final_path(path);
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::wstring folder =
        final_path(separator == std::wstring::npos ? L"." : path.substr(0, separator + 1));
    const std::wstring inside = folder.ends_with(L'\\') ? folder : folder + L'\\';
    if (target.empty()) {
        failure = SaveFailure::missing;
    } else if (folder.empty() || target.compare(0, inside.size(), inside) != 0) {
        failure = SaveFailure::links_outside;
    }
    return failure == SaveFailure::none ? target : std::wstring();
}

}  // namespace

void limit_save_file_opens(int count, int error) {
    opens_allowed = count;
    refused_error = error;
}

SaveFile::SaveFile(const std::string& path, long least_size) {
    const std::wstring name = host::utf8_to_wide(path);
    const std::wstring file = file_to_open(name, GetFileAttributesW(name.c_str()), failure_);
    if (failure_ != SaveFailure::none) return;
    // Opening a device can have effects of its own, so anything else is refused before it is
    // opened; the handle's own type settles it for what was actually opened.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        failure_ = SaveFailure::not_regular;
        return;
    }
    // Windows refuses to write a read-only file; wine lets its root user, so it is asked here.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        failure_ = SaveFailure::not_permitted;
        return;
    }
    if (opens_allowed == 0) {
        failure_ = failure_of_error(refused_error);
        return;
    }
    if (opens_allowed > 0) --opens_allowed;
    // A link put in its place since the check is opened as itself, and refused below.
    const HANDLE opened =
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        failure_ = failure_of_open(GetLastError(), attributes);
        return;
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(opened), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(opened);
        failure_ = SaveFailure::read_failed;
        return;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(opened) != FILE_TYPE_DISK) {
        failure_ = SaveFailure::not_regular;
    } else if (!GetFileInformationByHandle(opened, &information)) {
        failure_ = SaveFailure::read_failed;
    } else if ((information.dwFileAttributes &
                (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        failure_ = SaveFailure::not_regular;
    } else if ((static_cast<std::int64_t>(information.nFileSizeHigh) << 32 |
                information.nFileSizeLow) < least_size) {
        failure_ = SaveFailure::too_short;
    } else {
        identity_ = {information.dwVolumeSerialNumber,
                     static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
                         information.nFileIndexLow};
    }
}

SaveFile::~SaveFile() {
    // Only a pass that failed before close() gets here with the file open; its failure has
    // been kept, and nothing it could still report would change what the user is told.
    if (fd_ >= 0) _close(fd_);
}

void SaveFile::skip(long count) {
    if (failure_ != SaveFailure::none) return;
    LARGE_INTEGER distance{};
    distance.QuadPart = count;
    if (!SetFilePointerEx(handle_of(fd_), distance, nullptr, FILE_CURRENT)) {
        failure_ = SaveFailure::read_failed;
    } else {
        position_ += count;
    }
}

void SaveFile::read(std::span<std::uint8_t> bytes) {
    read_start_ = position_;
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        const auto wanted = static_cast<DWORD>(bytes.size() - done);
        DWORD got = 0;
        if (!ReadFile(handle_of(fd_), bytes.data() + done, wanted, &got, nullptr)) {
            failure_ = SaveFailure::read_failed;
        } else if (got == 0) {
            failure_ = SaveFailure::too_short;  // the file has shrunk since it was checked
        }
        done += got;
        position_ += got;
    }
}

long SaveFile::overwrite(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || failure_ != SaveFailure::none) return 0;
    LARGE_INTEGER start{};
    start.QuadPart = read_start_;
    if (!SetFilePointerEx(handle_of(fd_), start, nullptr, FILE_BEGIN)) return 0;
    position_ = read_start_;
    DWORD put = 0;
    if (!WriteFile(handle_of(fd_), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) {
        return 0;
    }
    if (put > 0) {
        unsynced_ = written_ = true;
        position_ += put;
    }
    return static_cast<long>(put);
}

bool SaveFile::read_again(std::span<std::uint8_t> bytes) {
    LARGE_INTEGER start{};
    start.QuadPart = read_start_;
    if (fd_ < 0 || !SetFilePointerEx(handle_of(fd_), start, nullptr, FILE_BEGIN)) return false;
    position_ = read_start_;
    const SaveFailure kept = failure_;
    failure_ = SaveFailure::none;
    read(bytes);
    const bool whole = failure_ == SaveFailure::none;
    failure_ = kept;
    return whole;
}

bool SaveFile::sync() {
    if (fd_ < 0) return false;
    const bool synced = FlushFileBuffers(handle_of(fd_));
    if (synced) unsynced_ = false;
    return synced;
}

SaveFailure SaveFile::close() {
    if (fd_ < 0) return failure_;
    if (unsynced_ && !sync() && failure_ == SaveFailure::none) {
        failure_ = SaveFailure::write_failed;
    }
    // The handle is gone even when closing fails.
    const int closed = _close(fd_);
    fd_ = -1;
    if (closed != 0 && failure_ == SaveFailure::none) {
        failure_ = written_ ? SaveFailure::write_failed : SaveFailure::read_failed;
    }
    return failure_;
}

}  // namespace character
