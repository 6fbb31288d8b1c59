#include "support/soak.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "character/record.h"
#include "flow/program.h"
#include "host/backend.h"
#include "host/directory.h"
#include "host/keys.h"
#include "support/save_fixture.h"
#include "support/scoped_env.h"
#include "support/scripted_run.h"
#include "support/sheet_places.h"
#include "support/temp_directory.h"

namespace test {
namespace {

namespace fs = std::filesystem;

struct SoakFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct KeysUsed {};

// Every save is flushed to the disk: in memory, where the system has such a folder, the soak
// runs several times faster.
fs::path sandbox_base() {
#ifndef _WIN32
    if (fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
#endif
    return {};
}

// The real file system, but the picker may not walk out of the soak's directory.
class FencedDirectories : public host::DirectoryService {
  public:
    explicit FencedDirectories(fs::path fence) : fence_(std::move(fence)) {
        host::use_directory_service(this);
    }
    ~FencedDirectories() override { host::use_directory_service(nullptr); }

    std::optional<std::string> working_directory() override { return real_.working_directory(); }
    bool change_directory(const std::string& path) override {
        std::error_code error;
        const fs::path target = fs::weakly_canonical(fs::absolute(path), error);
        const auto [end, ignored] =
            std::mismatch(fence_.begin(), fence_.end(), target.begin(), target.end());
        if (error || end != fence_.end()) return false;
        return real_.change_directory(path);
    }
    bool list_directory(const std::string& path, const host::EntryVisitor& visit) override {
        return real_.list_directory(path, visit);
    }

  private:
    fs::path fence_;
    host::DirectoryService& real_ = host::system_directory_service();
};

bool shows(const host::TextScreen& screen, int row, int column, std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (screen.at(row, column + static_cast<int>(k)).character !=
            static_cast<std::uint8_t>(text[k])) {
            return false;
        }
    }
    return true;
}

// The sheet is up and no name is being edited (the cursor shows only then): F10 saves.
bool sheet_takes_f10(const host::TextScreen& screen) {
    return shows(screen, 8, 6, "Nickname") && shows(screen, 9, 6, "Real name") &&
           shows(screen, 10, 6, "Age") && !screen.cursor.visible;
}

std::string cells(const host::TextScreen& screen, const SheetPlace& row, int width) {
    std::string text;
    for (int k = 0; k < width; ++k) {
        text += static_cast<char>(screen.at(row.screen_row, row.column + k).character);
    }
    return text;
}

// What the file's member must hold after a save from this sheet; nullopt where the sheet
// shows something no save can write (a failure of its own).
struct ShownMember {
    std::string nickname, real_name;  // the name cells, blanks included
    bool male = false;
    std::array<int, 28> values{};  // -1: the sex, shown as a word
};

ShownMember read_sheet(const host::TextScreen& screen) {
    ShownMember shown;
    shown.nickname = cells(screen, sheet_place(0), 9);
    shown.real_name = cells(screen, sheet_place(1), 23);
    const std::string sex = cells(screen, sheet_place(3), 7);
    if (sex.starts_with(" Male")) {
        shown.male = true;
    } else if (!sex.starts_with(" Female")) {
        throw SoakFailed("the sheet shows the sex as \"" + sex + "\"");
    }
    for (std::size_t i = 0; i < 28; ++i) {
        if (i == 1) {
            shown.values[i] = -1;
            continue;
        }
        const std::string number = cells(screen, sheet_place(static_cast<int>(i) + 2), 3);
        const auto digits = number.find_first_not_of(' ');
        if (digits == std::string::npos) throw SoakFailed("a value shows no digits");
        shown.values[i] = std::stoi(number.substr(digits));
    }
    return shown;
}

std::string where(const fs::path& file, long offset) {
    return file.filename().string() + " byte " + std::to_string(offset);
}

// A name field against the cells that showed it: its text, padded with blanks, is the cells,
// and NULs fill the field after its text.
void check_name(const Bytes& file, long offset, const std::string& shown, const fs::path& path) {
    bool ended = false;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::uint8_t byte = file[static_cast<std::size_t>(offset) + k];
        ended = ended || byte == 0;
        const auto want = static_cast<std::uint8_t>(shown[k]);
        if (ended ? (byte != 0 || want != ' ') : byte != want) {
            throw SoakFailed("name field at " + where(path, offset + static_cast<long>(k)) +
                             " is not as shown");
        }
    }
}

// The bytes a save may change, relative to the record's start.
bool written_by_save(long offset) {
    return offset == 0 || offset == 5 || (offset >= 19 && offset < 42) ||
           (offset >= 44 && offset < 53) || (offset >= 75 && offset < 108);
}

void check_save(const Bytes& before, const Bytes& after, int slot, const ShownMember& shown,
                const fs::path& path);

// The roster is in front: its frame and legend, no message or help window over them.
bool roster_in_front(const host::TextScreen& screen) {
    return screen.at(8, 4).character == 0xDA && screen.at(9, 4).character == 0xB3 &&
           screen.at(9, 3).character != 0xB3 && shows(screen, 13, 11, " Esc to Quit ");
}

// The roster's question whether to put the copy over the chosen member.
bool asks_to_replace(const host::TextScreen& screen) {
    return shows(screen, 9, 5, "Replace") && shows(screen, 15, 5, "Y or Enter: replace");
}

// What a sheet would show of the member at `slot` of a file: the copy the roster's c takes.
ShownMember member_as_shown(const Bytes& file, int slot) {
    const auto member =
        static_cast<std::size_t>(character::record_start + character::record_size * slot);
    const auto text = [&](std::size_t offset, std::size_t width) {
        std::string value;
        for (std::size_t k = 0; k < width && file[member + offset + k] != 0; ++k) {
            value += static_cast<char>(file[member + offset + k]);
        }
        return value;
    };
    ShownMember shown;
    shown.nickname = text(44, 9);
    shown.nickname.resize(9, ' ');
    shown.real_name = text(19, 23);
    // As the roster's line is read back: trailing blanks and codes 9 to 13 cut.
    while (!shown.real_name.empty() &&
           (shown.real_name.back() == ' ' ||
            (shown.real_name.back() >= 9 && shown.real_name.back() <= 13))) {
        shown.real_name.pop_back();
    }
    shown.real_name.resize(23, ' ');
    shown.male = file[member + 5] == 0;
    shown.values[0] = file[member];
    shown.values[1] = -1;
    for (std::size_t k = 0; k < 7; ++k) shown.values[2 + k] = file[member + 75 + k];
    for (std::size_t k = 0; k < 19; ++k) shown.values[9 + k] = file[member + 89 + k];
    return shown;
}

// A failed check says too whether the save wrote anything at all.
void check_save_of(const Bytes& before, const Bytes& after, int slot, const ShownMember& shown,
                   const fs::path& path) {
    try {
        check_save(before, after, slot, shown, path);
    } catch (const SoakFailed& failure) {
        if (after != before) throw;
        throw SoakFailed(std::string(failure.what()) + " (F10 left the file as it was)");
    }
}

void check_save(const Bytes& before, const Bytes& after, int slot, const ShownMember& shown,
                const fs::path& path) {
    if (after.size() != before.size()) {
        throw SoakFailed(path.filename().string() + " changed its size from " +
                         std::to_string(before.size()) + " to " + std::to_string(after.size()));
    }
    const long member = character::record_start + character::record_size * slot;
    for (long i = 0; i < static_cast<long>(after.size()); ++i) {
        const bool in_member = i >= member && i < member + character::record_size;
        if ((!in_member || !written_by_save(i - member)) &&
            after[static_cast<std::size_t>(i)] != before[static_cast<std::size_t>(i)]) {
            throw SoakFailed("a save changed " + where(path, i) + ", outside the member's fields");
        }
    }
    auto byte = [&](long offset) { return after[static_cast<std::size_t>(member + offset)]; };
    check_name(after, member + 44, shown.nickname, path);
    check_name(after, member + 19, shown.real_name, path);
    if ((byte(5) == 0) != shown.male) throw SoakFailed("the sex at " + where(path, member + 5));
    auto check_value = [&](long offset, int value) {
        if (byte(offset) != value) {
            throw SoakFailed(where(path, member + offset) + " holds " +
                             std::to_string(byte(offset)) + ", the sheet showed " +
                             std::to_string(value));
        }
    };
    check_value(0, shown.values[0]);
    for (long k = 0; k < 7; ++k) {
        check_value(75 + k, shown.values[static_cast<std::size_t>(2 + k)]);
        check_value(82 + k, shown.values[static_cast<std::size_t>(2 + k)]);
    }
    for (long k = 0; k < 19; ++k)
        check_value(89 + k, shown.values[static_cast<std::size_t>(9 + k)]);
}

// Keys from a random source, checking the files at the wait after every F10 on a sheet.
class SoakBackend : public host::Backend {
  public:
    SoakBackend(std::uint64_t seed, long keys, std::map<fs::path, Bytes>& files)
        : random_(seed), keys_left_(keys), files_(files) {}

    std::uint8_t read_code() override {
        if (scan_code_) {
            const std::uint8_t code = *scan_code_;
            scan_code_.reset();
            return code;
        }
        if (pending_) check_pending();
        if (keys_left_ == 0) throw KeysUsed{};
        --keys_left_;
        ++report.keys;
        const host::Key key = next_key();
        if (key == host::key_f10 && sheet_takes_f10(shown_)) {
            pending_ =
                Pending{fs::path(character::save_path), character::party_slot, read_sheet(shown_)};
        }
        // The roster's c copies the member as the file holds it; v and a yes write it as a save.
        if (key == host::plain_key('c') && roster_in_front(shown_)) {
            const auto known = files_.find(fs::weakly_canonical(character::save_path));
            if (known == files_.end()) throw SoakFailed("a roster of a file not of the soak");
            copied_ = member_as_shown(known->second, character::party_slot);
        }
        const bool yes =
            key == host::plain_key('y') || key == host::plain_key('Y') || key == host::key_enter;
        if (yes && asks_to_replace(shown_)) {
            if (!copied_) throw SoakFailed("the roster asks to put a copy never taken");
            pending_ = Pending{fs::path(character::save_path), character::party_slot, *copied_};
        }
        if (!key.extended) return key.code;
        scan_code_ = key.code;
        return 0;
    }
    std::int64_t now_ms() override { return now_; }
    void sleep_until(std::int64_t ms) override { now_ = std::max(now_, ms); }
    void present(const host::TextScreen& screen) override { shown_ = screen; }

    // Every file as the checks last left it: anything else changed them.
    void check_untouched() const {
        for (const auto& [path, bytes] : files_) {
            if (read_file(path) != bytes) {
                throw SoakFailed(path.filename().string() + " changed without a save");
            }
        }
    }

    SoakReport report;

  private:
    struct Pending {
        fs::path path;
        int slot;
        ShownMember shown;
    };

    void check_pending() {
        const Pending pending = *pending_;
        pending_.reset();
        const auto known = files_.find(fs::weakly_canonical(pending.path));
        if (known == files_.end()) {
            throw SoakFailed("F10 saved to " + pending.path.string() + ", not a file of the soak");
        }
        const Bytes after = read_file(known->first);
        check_save_of(known->second, after, pending.slot, pending.shown, known->first);
        known->second = after;
        ++report.saves;
        saved_.insert({known->first, pending.slot});
        report.members_saved = static_cast<int>(saved_.size());
    }

    // On the sheet every key, F10 among them; elsewhere Esc now and then, since in the
    // picker it ends the run, and F10 seldom, since only the sheet takes it.
    host::Key next_key() {
        using namespace host;
        constexpr std::array<Key, 14> moves = {
            key_up,    key_down, key_up,   key_down, key_left,  key_right, key_left,
            key_right, key_pgup, key_pgdn, key_tab,  key_enter, key_enter, key_backspace};
        const bool on_sheet = shows(shown_, 8, 6, "Nickname");
        const auto pick = random_() % 1000;
        if (pick < 600) return moves[random_() % moves.size()];
        if (pick < 880) {
            // Typed: mostly letters, now and then any character the screen can show.
            if (random_() % 4 != 0) {
                return plain_key(static_cast<std::uint8_t>('A' + random_() % 26));
            }
            return plain_key(static_cast<std::uint8_t>(0x20 + random_() % 0xE0));
        }
        if (pick < (on_sheet ? 960u : 890u)) return key_f10;
        if (pick < (on_sheet ? 990u : 905u)) return key_esc;
        return key_enter;
    }

    std::mt19937_64 random_;
    long keys_left_;
    std::map<fs::path, Bytes>& files_;
    std::optional<std::uint8_t> scan_code_;
    std::optional<Pending> pending_;
    std::optional<ShownMember> copied_;
    std::set<std::pair<fs::path, int>> saved_;
    host::TextScreen shown_;
    std::int64_t now_ = 0;
};

// Save files of random bytes, from the least size that holds a party to a few kilobytes more,
// one in a subdirectory, on POSIX a link to one of them, and one too short that must never change.
std::map<fs::path, Bytes> make_saves(const fs::path& start, std::mt19937_64& random) {
    std::map<fs::path, Bytes> files;
    auto make = [&](const fs::path& path, std::size_t size) {
        Bytes bytes(size);
        for (auto& byte : bytes) {
            // Now and then a NUL, so that names end inside their fields.
            byte = random() % 8 == 0 ? 0 : static_cast<std::uint8_t>(random());
        }
        write_file(path, bytes);
        files[path] = bytes;
    };
    auto random_size = [&] {
        return static_cast<std::size_t>(character::least_save_size) +
               (random() % 3 == 0 ? 0 : random() % 4000);
    };
    fs::create_directories(start / "OLD");
    for (const char* name : {"PARTY1.SAV", "party2.sav", "ZED.SAV"})
        make(start / name, random_size());
    make(start / "OLD" / "PARTY1.SAV", random_size());
    make(start / "SHORT.SAV", static_cast<std::size_t>(character::least_save_size) - 1);
#ifndef _WIN32  // a link on Windows takes a privilege to make, and is no save to open
    fs::create_symlink("ZED.SAV", start / "LINK.SAV");  // saved through, into ZED.SAV
#endif
    return files;
}

}  // namespace

SoakReport run_soak(std::uint64_t seed, long keys) {
    const TempDir sandbox(TempDir::stays, sandbox_base());
#ifdef _WIN32
    const ScopedEnv state("LOCALAPPDATA", sandbox.inside("state"));
#else
    const ScopedEnv state("XDG_STATE_HOME", sandbox.inside("state"));
#endif
    std::mt19937_64 random(seed);
    const fs::path start = sandbox.path / "saves";
    std::map<fs::path, Bytes> files = make_saves(start, random);
    const fs::path previous = fs::current_path();
    fs::current_path(start);
    FencedDirectories fence(start);
    SoakBackend backend(seed ^ 0x9E3779B97F4A7C15ull, keys, files);
    try {
        for (;;) {
            reset_machine();
            host::use_backend(&backend);
            try {
                flow::main();
            } catch (const KeysUsed&) {
                host::use_backend(nullptr);
                break;
            }
            host::use_backend(nullptr);
            ++backend.report.runs;
            backend.check_untouched();
        }
        ++backend.report.runs;
        backend.check_untouched();
    } catch (const std::exception& failure) {
        host::use_backend(nullptr);
        backend.report.failure = failure.what();
    }
    fs::current_path(previous);
    return backend.report;
}

}  // namespace test
