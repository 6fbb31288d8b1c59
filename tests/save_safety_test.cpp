// What keeps a save from losing anything: a member written whole or not at all whatever call
// fails, a file changed or linked away under the sheet, and the backup before the first save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "character/backup.h"
#include "character/record.h"
#include "character/save_file.h"
#include "flow/roster.h"
#include "host/keys.h"
#include "screen/kit.h"
#include "screen/message.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"
#include "support/scoped_env.h"
#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
namespace layout = test::record;
using character::SaveFault;
using test::Bytes;

// The message window's text lines, one per line.
std::string message_text(const host::TextScreen& screen) {
    std::string text;
    for (int row = 9; row <= 20; ++row) text += test::row_text(screen, row, 5, 31) + "\n";
    return text;
}

// The member's written bytes: each field of the record in turn.
Bytes member_fields(const Bytes& file, int member) {
    Bytes bytes;
    for (const layout::Place& place : layout::fields) {
        const std::size_t at = layout::at(member, place);
        bytes.insert(bytes.end(), file.begin() + static_cast<long>(at),
                     file.begin() + static_cast<long>(at + place.width));
    }
    return bytes;
}

// The same size, and no byte but member 1's fields changed.
testing::AssertionResult only_member_fields_differ(const Bytes& after, const Bytes& before) {
    if (after.size() != before.size()) {
        return testing::AssertionFailure() << "size " << after.size() << ", was " << before.size();
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!layout::written_by_save(1, i) && after[i] != before[i]) {
            return testing::AssertionFailure()
                   << "byte " << i << " holds " << int{after[i]} << ", was " << int{before[i]};
        }
    }
    return testing::AssertionSuccess();
}

// Member 1 in memory, every field different from the patterned file's.
void set_new_member() {
    for (std::size_t i = 0; i < character::character_fields.size(); ++i) {
        character::character_fields[i] = static_cast<std::uint16_t>(200 + i % 50);
    }
    std::strcpy(character::nickname.data(), "Newnick");
    std::strcpy(character::real_name.data(), "A new real name");
}

class SaveSafety : public ::testing::Test {
  protected:
    void SetUp() override { state_home.emplace("XDG_STATE_HOME", state.path.string()); }
    void TearDown() override {
        // The suite's own temporary state folder again, not this test's, which goes with it.
        state_home.reset();
        character::inject_save_fault(0, SaveFault::io_error);
        test::lift_seams();
    }

    // Loads member 1 of `path`, lets `between` act, then stores the new member.
    struct Saved {
        test::ScriptedRun run;
        bool stored;
    };
    Saved load_then_store(const fs::path& path, const std::function<void()>& between,
                          bool backups = false) {
        bool stored = false;
        auto ran = test::run_scripted({host::plain_key('x')}, [&] {
            character::backups_enabled = backups;
            character::save_path = path.string();
            character::party_slot = 1;
            character::inject_save_faults({});  // a fault left from before must not reach the load
            ASSERT_TRUE(character::load_character());
            set_new_member();
            between();
            stored = character::store_character();
        });
        return {std::move(ran), stored};
    }

    test::TempDir dir, state;
    fs::path save = dir.path / "PARTY.SAV";
    std::optional<test::ScopedEnv> state_home;
};

// A failure at every call of a save in turn, of every kind: the user is never told it saved
// unless it did, the file keeps its size and every byte outside the member's fields, and the
// member is all old or all new.
TEST_F(SaveSafety, AFaultAtAnyCallLeavesTheMemberWholeAndIsNeverASave) {
    const Bytes old_file = test::patterned_save();
    test::write_file(save, old_file);
    Saved clean =
        load_then_store(save, [] { character::inject_save_fault(0, SaveFault::io_error); });
    const int calls = character::save_calls_made();
    ASSERT_TRUE(clean.stored);
    ASSERT_GE(calls, 5) << "open, read, write, sync and close at the least";
    const Bytes new_file = test::read_file(save);
    const Bytes old_member = member_fields(old_file, 1), new_member = member_fields(new_file, 1);
    ASSERT_NE(old_member, new_member);

    int injected = 0;
    for (SaveFault fault : {SaveFault::no_space, SaveFault::io_error, SaveFault::interrupted,
                            SaveFault::short_transfer}) {
        for (int nth = 1; nth <= calls; ++nth) {
            const std::string trace = "fault " + std::to_string(static_cast<int>(fault)) +
                                      " at call " + std::to_string(nth);
            test::write_file(save, old_file);
            bool struck = false;
            const Saved saved =
                load_then_store(save, [&] { character::inject_save_fault(nth, fault); });
            struck = character::save_faults_struck() > 0;
            injected += struck ? 1 : 0;
            const Bytes after = test::read_file(save);
            ASSERT_TRUE(only_member_fields_differ(after, old_file)) << trace;
            const Bytes member = member_fields(after, 1);
            const bool all_new = member == new_member, all_old = member == old_member;
            EXPECT_TRUE(all_new || all_old) << trace;
            const auto frames = saved.run.key_frames();
            if (saved.stored) {
                EXPECT_TRUE(all_new) << trace;
                EXPECT_TRUE(frames.empty()) << trace;
                // Only an interrupted call, made again, or a short read, read on, may end well.
                EXPECT_TRUE(!struck || fault == SaveFault::interrupted ||
                            fault == SaveFault::short_transfer)
                    << trace;
            } else {
                EXPECT_TRUE(struck) << trace;
                EXPECT_TRUE(all_old) << trace;
                ASSERT_EQ(frames.size(), 1u) << trace;
                EXPECT_NE(message_text(frames[0].screen).find("Not saved to PARTY.SAV"),
                          std::string::npos)
                    << trace << "\n"
                    << message_text(frames[0].screen);
            }
            // A short write is a failure; a short read is read on.
            if (struck && fault != SaveFault::interrupted && fault != SaveFault::short_transfer) {
                EXPECT_FALSE(saved.stored) << trace;
            }
        }
    }
    std::cout << "[ faults   ] " << injected << " faults injected over " << calls
              << " calls of a save\n";
    RecordProperty("faults_injected", injected);
    EXPECT_GE(injected, 3 * calls);
}

// Two faults, the second among the calls that mend the first: the member is all old unless
// the user is told that the file may be damaged, and it is never told it saved what it did not.
TEST_F(SaveSafety, AFaultWhileMendingAFaultIsToldAsDamageOrMended) {
    const Bytes old_file = test::patterned_save();
    test::write_file(save, old_file);
    load_then_store(save, [] { character::inject_save_fault(0, SaveFault::io_error); });
    const int calls = character::save_calls_made();
    const Bytes new_member = member_fields(test::read_file(save), 1);
    const Bytes old_member = member_fields(old_file, 1);

    int injected = 0, damaged = 0;
    for (SaveFault first : {SaveFault::io_error, SaveFault::short_transfer}) {
        for (SaveFault second : {SaveFault::io_error, SaveFault::short_transfer}) {
            for (int nth = 1; nth <= calls; ++nth) {
                for (int later = nth + 1; later <= nth + 6; ++later) {
                    const std::string trace = "faults at " + std::to_string(nth) + " and " +
                                              std::to_string(later) + " of kinds " +
                                              std::to_string(static_cast<int>(first)) + "," +
                                              std::to_string(static_cast<int>(second));
                    test::write_file(save, old_file);
                    const Saved saved = load_then_store(save, [&] {
                        character::inject_save_faults({{nth, first}, {later, second}});
                    });
                    injected += character::save_faults_struck();
                    const Bytes after = test::read_file(save);
                    ASSERT_TRUE(only_member_fields_differ(after, old_file)) << trace;
                    const Bytes member = member_fields(after, 1);
                    if (saved.stored) {
                        EXPECT_EQ(member, new_member) << trace;
                        continue;
                    }
                    ASSERT_EQ(saved.run.key_frames().size(), 1u) << trace;
                    const std::string text = message_text(saved.run.key_frames()[0].screen);
                    EXPECT_NE(text.find("Not saved to PARTY.SAV"), std::string::npos) << trace;
                    const bool told_damage = text.find("may be damaged") != std::string::npos;
                    damaged += told_damage ? 1 : 0;
                    if (!told_damage) {
                        EXPECT_EQ(member, old_member) << trace << "\n" << text;
                    }
                }
            }
        }
    }
    std::cout << "[ faults   ] " << injected << " faults injected in pairs, " << damaged
              << " saves told the file may be damaged\n";
    RecordProperty("faults_injected_in_pairs", injected);
    EXPECT_GT(damaged, 0) << "some pair must defeat the mending";
}

// The write is torn and neither the old bytes nor a read of them goes: the user is told the
// file may be damaged, and where its backup is.
// The message says why the write failed, in the user's words: a full disk is named.
TEST_F(SaveSafety, AWriteThatFailsSaysWhy) {
    struct Case {
        int nth;  // open, read, the write, the sync
        SaveFault fault;
        const char* reason;
    };
    for (const Case& c : {
             Case{3, SaveFault::no_space, "The disk is full."},
             Case{4, SaveFault::no_space, "The disk is full."},
             Case{3, SaveFault::io_error, "Writing the file failed."},
             Case{4, SaveFault::io_error, "Writing the file failed."},
         }) {
        const Bytes old_file = test::patterned_save();
        test::write_file(save, old_file);
        const Saved saved =
            load_then_store(save, [&] { character::inject_save_fault(c.nth, c.fault); });
        EXPECT_FALSE(saved.stored) << c.nth;
        EXPECT_EQ(test::read_file(save), old_file) << c.nth;
        ASSERT_EQ(saved.run.key_frames().size(), 1u) << c.nth;
        const std::string text = message_text(saved.run.key_frames()[0].screen);
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.nth << "\n" << text;
    }
}

TEST_F(SaveSafety, AFileThatMayBeDamagedNamesItsBackup) {
    test::write_file(save, test::patterned_save());
    // Calls: open, read, the write (short), the old bytes' write, the read that checks them.
    const Saved saved = load_then_store(
        save,
        [] {
            character::inject_save_faults({{3, SaveFault::short_transfer},
                                           {4, SaveFault::io_error},
                                           {5, SaveFault::io_error}});
        },
        true);
    EXPECT_FALSE(saved.stored);
    EXPECT_EQ(character::save_faults_struck(), 3);
    const std::string backup = character::backup_made_of(save.string());
    ASSERT_FALSE(backup.empty());
    ASSERT_EQ(saved.run.key_frames().size(), 1u);
    const auto frames = saved.run.key_frames();
    const host::TextScreen& shown = frames[0].screen;
    const std::string text = message_text(shown);
    EXPECT_NE(text.find("Not saved to PARTY.SAV"), std::string::npos) << text;
    EXPECT_NE(text.find("Writing the file failed."), std::string::npos) << text;
    EXPECT_NE(text.find("The file may be damaged."), std::string::npos) << text;
    EXPECT_NE(text.find("Its backup is"), std::string::npos) << text;
    // The backup's path follows, cut into lines of the window's width.
    std::string shown_path;
    constexpr auto width = static_cast<int>(screen::message_width);
    for (int row = 13; row < 13 + 6; ++row) {
        std::string line = test::row_text(shown, row, 5, width);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        shown_path += line;
    }
    // At most six lines; a path cut at the front begins with "...".
    const std::size_t most = 6 * screen::message_width;
    EXPECT_NE(shown_path.find(backup.substr(backup.size() > most ? backup.size() - most + 3 : 0)),
              std::string::npos)
        << text;
}

// A 1 MiB ext2 image, loop-mounted and filled up; the save file's member 3 lies in a hole, so
// writing it needs a block the file system no longer has.
class FullFileSystem {
  public:
    explicit FullFileSystem(const fs::path& where)
        : image_(where / "image"), mount_(where / "mnt") {
        fs::create_directory(mount_);
        if (!run("truncate -s 1M '" + image_.string() + "'") ||
            !run("mkfs.ext2 -q -F -b 1024 '" + image_.string() + "' >/dev/null 2>&1")) {
            reason = "mkfs.ext2 is not available";
            return;
        }
        if (!run("mount -o loop '" + image_.string() + "' '" + mount_.string() + "' 2>/dev/null")) {
            reason = "a loop device cannot be mounted here";
            return;
        }
        mounted_ = true;
    }
    ~FullFileSystem() {
        if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    const fs::path& path() const { return mount_; }
    bool mounted() const { return mounted_; }
    std::string reason;

  private:
    static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
    fs::path image_, mount_;
    bool mounted_ = false;
};

TEST_F(SaveSafety, AFullFileSystemLeavesTheMemberAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: mounting a full file system needs root";
    test::TempDir where;
    FullFileSystem full(where.path);
    if (!full.mounted()) GTEST_SKIP() << "skipped: " << full.reason;

    const fs::path holed = full.path() / "PARTY.SAV";
    const Bytes whole = test::patterned_save();
    {
        const int fd = ::open(holed.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, whole.data(), 2048), 2048);  // the last block stays a hole
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(whole.size())), 0);
        ::close(fd);
    }
    {
        // Fill every free block.
        const int fd = ::open((full.path() / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(1024, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::fsync(fd);
        ::close(fd);
    }
    const Bytes before = test::read_file(holed);
    bool stored = true;
    const auto ran = test::run_scripted({host::plain_key('x')}, [&] {
        character::backups_enabled = false;
        character::save_path = holed.string();
        character::party_slot = 3;
        ASSERT_TRUE(character::load_character());
        set_new_member();
        stored = character::store_character();
    });
    EXPECT_FALSE(stored);
    ASSERT_EQ(ran.key_frames().size(), 1u);
    EXPECT_NE(message_text(ran.key_frames()[0].screen).find("Not saved to PARTY.SAV"),
              std::string::npos)
        << message_text(ran.key_frames()[0].screen);
    EXPECT_EQ(message_text(ran.key_frames()[0].screen).find("may be damaged"), std::string::npos)
        << "nothing went, so nothing can be damaged";
    EXPECT_EQ(test::read_file(holed), before);
}

// Another program changes the file between the load and the save: nothing is written.
TEST_F(SaveSafety, AFileChangedSinceTheLoadIsNotWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool saves;
    };
    const Case cases[] = {
        {"replaced by rename with the same bytes",
         [](const fs::path& p) {
             test::write_file(p.string() + ".new", test::read_file(p));
             fs::rename(p.string() + ".new", p);
         },
         false},
        {"member's age changed in place",
         [](const fs::path& p) {
             Bytes bytes = test::read_file(p);
             ++bytes[layout::at(1, layout::age)];
             test::write_file(p, bytes);
         },
         false},
        {"a byte the member does not reach, changed in place",
         [](const fs::path& p) {
             Bytes bytes = test::read_file(p);
             ++bytes[layout::record_of(1) + layout::member_span];
             test::write_file(p, bytes);
         },
         true},
    };
    for (const Case& c : cases) {
        test::write_file(save, test::patterned_save());
        Bytes changed;
        const Saved saved = load_then_store(save, [&] {
            c.change(save);
            changed = test::read_file(save);
        });
        EXPECT_EQ(saved.stored, c.saves) << c.what;
        if (c.saves) {
            EXPECT_NE(test::read_file(save), changed) << c.what;
            continue;
        }
        EXPECT_EQ(test::read_file(save), changed) << c.what;
        ASSERT_EQ(saved.run.key_frames().size(), 1u) << c.what;
        const std::string text = message_text(saved.run.key_frames()[0].screen);
        EXPECT_NE(text.find("Not saved to PARTY.SAV"), std::string::npos) << text;
        EXPECT_NE(text.find("The file was changed by"), std::string::npos) << text;
        EXPECT_NE(text.find("another program since it was"), std::string::npos) << text;
    }
}

// Reads keys as scripted, and replaces the file by another at the given read.
class ReplacingBackend : public test::ScriptedBackend {
  public:
    ReplacingBackend(std::vector<host::Key> keys, int at_read, std::function<void()> replace)
        : test::ScriptedBackend(std::move(keys)), at_read_(at_read), replace_(std::move(replace)) {}
    std::uint8_t read_code() override {
        if (++reads_ == at_read_) replace_();
        return test::ScriptedBackend::read_code();
    }

  private:
    int reads_ = 0, at_read_;
    std::function<void()> replace_;
};

// The game saves over the file while the sheet is open: F10 writes nothing, the user is told,
// and the roster lists the names the new file holds.
TEST_F(SaveSafety, TheRosterShowsTheNamesOfAFileReplacedUnderTheSheet) {
    Bytes first = test::patterned_save(), second = test::patterned_save();
    const char* names[] = {"Aldric", "Bran", "Cedric", "Dara"};
    const char* new_names[] = {"Eowyn", "Finn", "Gareth", "Hale"};
    for (int k = 0; k < static_cast<int>(layout::members); ++k) {
        test::put_field(first, layout::at(k, layout::real_name), names[k], 23);
        test::put_field(second, layout::at(k, layout::real_name), new_names[k], 23);
    }
    test::write_file(save, first);
    test::reset_machine();
    // Enter opens the sheet; the game saves before the sheet reads F10's first code.
    ReplacingBackend backend({host::key_enter, host::key_f10, host::plain_key('x'), host::key_esc},
                             2, [&] {
                                 test::write_file(save.string() + ".new", second);
                                 fs::rename(save.string() + ".new", save);
                             });
    host::use_backend(&backend);
    character::backups_enabled = false;
    character::save_path = save.string();
    try {
        flow::show_roster();
    } catch (const test::ScriptExhausted&) {
        ADD_FAILURE() << "ran out of keys";
    }
    host::use_backend(nullptr);

    EXPECT_EQ(test::read_file(save), second) << "nothing written into the new file";
    const auto frames = backend.key_frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_NE(message_text(frames[2].screen).find("The file was changed by"), std::string::npos)
        << message_text(frames[2].screen);
    for (int k = 0; k < static_cast<int>(layout::members); ++k) {
        EXPECT_EQ(test::row_text(frames[3].screen, 9 + k, 7, 23),
                  std::string(new_names[k]).append(23 - std::strlen(new_names[k]), ' '))
            << k;
    }
}

// A save file that links out of its folder is refused at the pick; one inside works.
TEST_F(SaveSafety, ALinkOutOfTheFolderIsRefusedAndOneInsideWorks) {
    const fs::path folder = dir.path / "saves";
    fs::create_directories(folder / "sub");
    const Bytes notes = test::patterned_save(3000);
    test::write_file(dir.path / "notes.txt", notes);
    fs::create_symlink("../notes.txt", folder / "PARTY.SAV");
    test::write_file(folder / "sub" / "REAL.SAV", test::patterned_save());
    fs::create_symlink("sub/REAL.SAV", folder / "INSIDE.SAV");

    bool checked = true, stored = true;
    const auto refused = test::run_scripted({host::plain_key('x'), host::plain_key('x')}, [&] {
        character::backups_enabled = false;
        character::save_path = (folder / "PARTY.SAV").string();
        checked = character::check_save_file();
        stored = character::store_character();
    });
    EXPECT_FALSE(checked);
    EXPECT_FALSE(stored);
    ASSERT_EQ(refused.key_frames().size(), 2u);
    const std::string text = message_text(refused.key_frames()[0].screen);
    EXPECT_NE(text.find("Cannot use PARTY.SAV"), std::string::npos) << text;
    EXPECT_NE(text.find("It links out of this folder."), std::string::npos) << text;
    EXPECT_EQ(test::read_file(dir.path / "notes.txt"), notes);

    bool inside_checked = false, inside_stored = false;
    test::run_scripted({}, [&] {
        character::backups_enabled = false;
        character::save_path = (folder / "INSIDE.SAV").string();
        inside_checked = character::check_save_file();
        character::party_slot = 0;
        character::character_fields[0] = 42;
        inside_stored = character::store_character();
    });
    EXPECT_TRUE(inside_checked);
    EXPECT_TRUE(inside_stored);
    EXPECT_EQ(test::read_file(folder / "sub" / "REAL.SAV").at(layout::at(0, layout::age)), 42);
    EXPECT_TRUE(fs::is_symlink(folder / "INSIDE.SAV"));

    // A file checked at the pick and swapped for a link out of the folder before the save.
    test::write_file(folder / "SWAPPED.SAV", test::patterned_save());
    bool swapped_checked = false, swapped_stored = true;
    const auto swapped = test::run_scripted({host::plain_key('x')}, [&] {
        character::backups_enabled = false;
        character::save_path = (folder / "SWAPPED.SAV").string();
        swapped_checked = character::check_save_file();
        fs::remove(folder / "SWAPPED.SAV");
        fs::create_symlink("../notes.txt", folder / "SWAPPED.SAV");
        swapped_stored = character::store_character();
    });
    EXPECT_TRUE(swapped_checked);
    EXPECT_FALSE(swapped_stored);
    ASSERT_EQ(swapped.key_frames().size(), 1u);
    EXPECT_NE(message_text(swapped.key_frames()[0].screen).find("It links out of this folder."),
              std::string::npos);
    EXPECT_EQ(test::read_file(dir.path / "notes.txt"), notes);
}

std::vector<std::string> backups_in(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The first save of a file in a run copies it as it was; later saves do not; ten are kept.
TEST_F(SaveSafety, TheFirstSaveOfARunKeepsACopyOfTheFileAsItWas) {
    const fs::path folder = state.path / "fenedit" / "backups";
    fs::create_directories(folder);
    // Twelve older copies, and one of another file that is not counted with them.
    for (int i = 0; i < 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "PARTY.SAV.2001%04d-120000", 101 + i);
        test::write_file(folder / name, Bytes{1});
    }
    test::write_file(folder / "OTHER.SAV.20010101-120000", Bytes{2});
    const Bytes old_file = test::patterned_save();
    test::write_file(save, old_file);

    const Saved first = load_then_store(
        save, [] {}, true);
    ASSERT_TRUE(first.stored);
    std::vector<std::string> names = backups_in(folder);
    ASSERT_EQ(names.size(), 11u) << "ten of PARTY.SAV and the other file's";
    EXPECT_EQ(names.front(), "OTHER.SAV.20010101-120000");
    EXPECT_EQ(names[1], "PARTY.SAV.20010104-120000") << "the three oldest went";
    const std::string newest = names.back();
    ASSERT_EQ(newest.size(), std::string("PARTY.SAV.20260101-120000").size()) << newest;
    EXPECT_EQ(test::read_file(folder / newest), old_file);
    EXPECT_EQ(character::backup_made_of(save.string()), (folder / newest).string());
}

TEST_F(SaveSafety, ASecondSaveInTheSameRunMakesNoSecondCopy) {
    const fs::path folder = state.path / "fenedit" / "backups";
    test::write_file(save, test::patterned_save());
    bool first = false, second = false;
    test::run_scripted({}, [&] {
        character::save_path = save.string();
        character::party_slot = 0;
        first = character::store_character();
        character::party_slot = 1;
        second = character::store_character();
    });
    EXPECT_TRUE(first && second);
    EXPECT_EQ(backups_in(folder).size(), 1u);
}

TEST_F(SaveSafety, WithoutBackupsNoCopyIsMade) {
    test::write_file(save, test::patterned_save());
    const Saved saved = load_then_store(
        save, [] {}, false);
    EXPECT_TRUE(saved.stored);
    EXPECT_FALSE(fs::exists(state.path / "fenedit"));
}

// When the copy cannot be made nothing is written, and the message says why and how to save
// without one.
TEST_F(SaveSafety, ACopyThatCannotBeMadeStopsTheSave) {
    test::write_file(state.path / "fenedit", Bytes{1});  // a file where the folder should be
    const Bytes old_file = test::patterned_save();
    test::write_file(save, old_file);
    const Saved saved = load_then_store(
        save, [] {}, true);
    EXPECT_FALSE(saved.stored);
    EXPECT_EQ(test::read_file(save), old_file);
    ASSERT_EQ(saved.run.key_frames().size(), 1u);
    const std::string text = message_text(saved.run.key_frames()[0].screen);
    EXPECT_NE(text.find("Not saved to PARTY.SAV"), std::string::npos) << text;
    EXPECT_NE(text.find("No backup could be made:"), std::string::npos) << text;
    EXPECT_NE(text.find("Its folder cannot be made."), std::string::npos) << text;
    EXPECT_NE(text.find("--no-backup"), std::string::npos) << text;
}

TEST(BackupFolder, FollowsXdgStateHomeOrTheHome) {
    const test::ScopedEnv state_home("XDG_STATE_HOME", "/state/here"),
        home("HOME", "/home/someone");
    EXPECT_EQ(character::backup_folder(), "/state/here/fenedit/backups");
    setenv("XDG_STATE_HOME", "relative", 1);
    EXPECT_EQ(character::backup_folder(), "/home/someone/.local/state/fenedit/backups");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(character::backup_folder(), "/home/someone/.local/state/fenedit/backups");
}

}  // namespace
