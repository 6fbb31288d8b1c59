/*
 * Builds save files with known bytes, makes paths that cannot be edited, and looks at a path
 * afterwards to show what a pass did to it. A test can make its file with write_file() or
 * make_unusable(), take state_of() before and after a pass and compare the two. The read_only kind
 * may change the process's table of save file calls, which lift_seams() puts back.
 */
#include "support/save_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "support/save_faults.h"

namespace test {

Bytes patterned_save(std::size_t size) {
    Bytes bytes(size);
    // Bytes 0, 254 and 255 hold 1, 255 and 1: the pattern repeats every 255 bytes, so data moved
    // by a shorter distance shows.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 255 + 1);
    return bytes;
}

void put_field(Bytes& bytes, std::size_t offset, std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        // Text longer than the width is cut and then has no NUL; at() throws when the field runs
        // past the end.
        bytes.at(offset + i) = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
    }
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path make_unusable(Unusable kind, const TempDir& dir) {
    switch (kind) {
        case Unusable::missing:
            return dir.path / "GONE.SAV";
        case Unusable::directory:
            std::filesystem::create_directory(dir.path / "DIR.SAV");
            return dir.path / "DIR.SAV";
#ifdef _WIN32
        case Unusable::fifo:
        case Unusable::device:
            throw std::logic_error("FIFOs and devices as save files are POSIX's");
#else
        case Unusable::fifo:
            if (::mkfifo((dir.path / "PIPE.SAV").c_str(), 0644) != 0) {
                throw std::runtime_error("mkfifo failed");
            }
            return dir.path / "PIPE.SAV";
        case Unusable::device:
            return "/dev/null";
#endif
        case Unusable::too_short:
            // 2180 bytes, one fewer than the least size, so just the last byte of member 3's
            // skills is lacking.
            write_file(dir.path / "SHORT.SAV", patterned_save(record::least_size - 1));
            return dir.path / "SHORT.SAV";
        case Unusable::read_only:
            write_file(dir.path / "LOCKED.SAV", patterned_save());
            std::filesystem::permissions(dir.path / "LOCKED.SAV",
                                         std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
#ifndef _WIN32  // Windows refuses to write a read-only file to every user
            // The refusal covers every open for update, whatever its path, until lift_seams().
            if (::geteuid() == 0) test::limit_save_file_opens(0, EACCES);
#endif
            return dir.path / "LOCKED.SAV";
    }
    throw std::logic_error("unknown kind");
}

void lift_seams() {
    restore_save_file_calls();
}

PathState state_of(const std::filesystem::path& path) {
    const auto type = std::filesystem::symlink_status(path).type();
    // Only regular files are read: opening a FIFO that has no writer would block. A symbolic link
    // is not followed, and a path that is not there gives not_found without throwing.
    return PathState{type, type == std::filesystem::file_type::regular ? read_file(path) : Bytes{}};
}

int descriptors_on(const std::filesystem::path& path) {
#ifdef _WIN32
    // Windows does not list a process's handles; one open anywhere stops an exclusive open.
    const HANDLE alone = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (alone != INVALID_HANDLE_VALUE) {
        CloseHandle(alone);
        return 0;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 0;
#else
    std::error_code error;
    // The links in /proc/self/fd hold resolved paths, so this one is resolved too before
    // comparing; a path that does not exist counts as 0.
    const auto target = std::filesystem::canonical(path, error);
    if (error) return 0;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        const auto link = std::filesystem::read_symlink(entry.path(), unreadable);
        if (!unreadable && link == target) ++count;
    }
    return count;
#endif
}

}  // namespace test
