// The save file on Windows: CreateFileW, ReadFile, WriteFile and FlushFileBuffers, each result
// checked. The handle is kept as a C runtime descriptor, which owns it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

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

}  // namespace

void limit_save_file_opens(int count, int error) {
    opens_allowed = count;
    refused_error = error;
}

SaveFile::SaveFile(const std::string& path, long least_size) {
    const std::wstring name = host::utf8_to_wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        failure_ = SaveFailure::not_regular;
        return;
    }
    if (opens_allowed == 0) {
        failure_ = failure_of_error(refused_error);
        return;
    }
    if (opens_allowed > 0) --opens_allowed;
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure_ = failure_of_open(GetLastError(), attributes);
        return;
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(file);
        failure_ = SaveFailure::read_failed;
        return;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        failure_ = SaveFailure::not_regular;
    } else if (!GetFileSizeEx(file, &size)) {
        failure_ = SaveFailure::read_failed;
    } else if (size.QuadPart < least_size) {
        failure_ = SaveFailure::too_short;
    }
}

SaveFile::~SaveFile() {
    if (fd_ >= 0) _close(fd_);
}

void SaveFile::skip(long count) {
    if (failure_ != SaveFailure::none) return;
    LARGE_INTEGER distance{};
    distance.QuadPart = count;
    if (!SetFilePointerEx(handle_of(fd_), distance, nullptr, FILE_CURRENT)) {
        failure_ = SaveFailure::read_failed;
    }
}

void SaveFile::read(std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(bytes.size() - done);
        if (!ReadFile(handle_of(fd_), bytes.data() + done, wanted, &got, nullptr)) {
            failure_ = SaveFailure::read_failed;
        } else if (got == 0) {
            failure_ = SaveFailure::too_short;  // the file has shrunk since it was checked
        }
        done += got;
    }
}

void SaveFile::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        DWORD put = 0;
        const auto wanted = static_cast<DWORD>(bytes.size() - done);
        written_ = true;
        if (!WriteFile(handle_of(fd_), bytes.data() + done, wanted, &put, nullptr) || put == 0) {
            failure_ = SaveFailure::write_failed;
        }
        done += put;
    }
}

SaveFailure SaveFile::close() {
    if (fd_ < 0) return failure_;
    if (written_ && !FlushFileBuffers(handle_of(fd_)) && failure_ == SaveFailure::none) {
        failure_ = SaveFailure::write_failed;
    }
    const int closed = _close(fd_);
    fd_ = -1;
    if (closed != 0 && failure_ == SaveFailure::none) {
        failure_ = written_ ? SaveFailure::write_failed : SaveFailure::read_failed;
    }
    return failure_;
}

}  // namespace character
