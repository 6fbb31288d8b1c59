// What keeps a save from losing anything: a member written whole or not at all whatever call
// fails, a file changed or linked away under the sheet, and the backup before the first save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "character/backup.h"
#include "character/record.h"
#include "character/record_screens.h"
#include "character/save_file.h"
#include "character/save_file_calls.h"
#include "flow/roster.h"
#include "flow/store_character.h"
#include "host/keys.h"
#include "screen/kit.h"
#include "screen/message.h"
#include "support/record_oracle.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"
#include "support/save_screens.h"
#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
namespace layout = test::record;
using test::Bytes;
using test::SaveFault;

using test::message_text;
using test::names_in;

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
    void TearDown() override { test::lift_seams(); }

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
            test::inject_save_faults({});  // a fault left from before must not reach the load
            ASSERT_TRUE(character::load_character());
            set_new_member();
            between();
            stored = flow::store_character();
        });
        return {std::move(ran), stored};
    }

    void sweep_every_call(bool backups);

    test::TempDir dir;
    test::OwnStateFolder own_state;
    const test::TempDir& state = own_state.folder;
    fs::path save = dir.path / "PARTY.SAV";
};

// Calls whose failure rightly changes nothing: closing a descriptor only looked through,
// removing a stale or an old copy, and listing the copies to drop the oldest.
bool harmless(const std::vector<std::string>& calls, int nth) {
    const std::string& name = calls[static_cast<std::size_t>(nth - 1)];
    // The folders above the state folder are only made when missing, and then opened; after the
    // save's own close the oldest copies are dropped, which only frees room.
    if (name == "close_looked" || name == "remove" || name == "make_folder") return true;
    const auto last_close = std::find(calls.rbegin(), calls.rend(), "close");
    if (last_close != calls.rend() && nth > static_cast<int>(calls.rend() - last_close)) {
        return true;
    }
    return name == "list_folder" &&
           std::find(calls.begin() + nth, calls.end(), "list_folder") == calls.end();
}

// A failure at every call of a save in turn, of every kind: the user is never told it saved
// unless it did, the file keeps its size and every byte outside the member's fields, and the
// member is all old or all new. With backups, a copy under its final name is always the whole
// file as it was, none is left half made, and a save is never made without one.
void SaveSafety::sweep_every_call(bool backups) {
    const Bytes old_file = test::patterned_save();
    const fs::path copies = character::backup_folder_of(save.string());
    test::write_file(save, old_file);
    fs::remove_all(state.path / "fenedit");
    Saved clean = load_then_store(
        save, [] { test::inject_save_fault(0, SaveFault::io_error); }, backups);
    const int calls = test::save_calls_made();
    const std::vector<std::string> names = test::save_calls_named();
    ASSERT_TRUE(clean.stored);
    ASSERT_GE(calls, 5) << "open, read, write, sync and close at the least";
    if (backups) {
        for (const char* call : {"create", "rename", "sync_folder"}) {
            EXPECT_NE(std::find(names.begin(), names.end(), call), names.end()) << call;
        }
    }
    const Bytes new_file = test::read_file(save);
    const Bytes old_member = member_fields(old_file, 1), new_member = member_fields(new_file, 1);
    ASSERT_NE(old_member, new_member);

    int injected = 0;
    for (SaveFault fault : {SaveFault::no_space, SaveFault::io_error, SaveFault::interrupted,
                            SaveFault::short_transfer}) {
        for (int nth = 1; nth <= calls; ++nth) {
            const std::string trace = "fault " + std::to_string(static_cast<int>(fault)) +
                                      " at call " + std::to_string(nth) + " (" +
                                      names[static_cast<std::size_t>(nth - 1)] + ")";
            test::write_file(save, old_file);
            fs::remove_all(state.path / "fenedit");
            bool struck = false;
            const Saved saved = load_then_store(
                save, [&] { test::inject_save_fault(nth, fault); }, backups);
            struck = test::save_faults_struck() > 0;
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
                // Only an interrupted call, made again, a short read, read on, or a call whose
                // failure changes nothing may end well.
                EXPECT_TRUE(!struck || fault == SaveFault::interrupted ||
                            fault == SaveFault::short_transfer || harmless(names, nth))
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
            if (struck && fault != SaveFault::interrupted && fault != SaveFault::short_transfer &&
                !harmless(names, nth)) {
                EXPECT_FALSE(saved.stored) << trace;
            }
            if (!backups) continue;
            int whole_copies = 0;
            for (const std::string& name : names_in(copies)) {
                if (name == "source") continue;
                EXPECT_EQ(name.rfind("PARTY.SAV.", 0), 0u) << trace << ": " << name << " left";
                EXPECT_EQ(test::read_file(copies / name), old_file) << trace << ": " << name;
                ++whole_copies;
            }
            if (saved.stored) {
                EXPECT_EQ(whole_copies, 1) << trace;
            } else if (names[static_cast<std::size_t>(nth - 1)] != "remove" &&
                       message_text(saved.run.key_frames()[0].screen).find("may be damaged") ==
                           std::string::npos) {
                // Nothing was written: the copy made for it is gone again.
                EXPECT_EQ(whole_copies, 0) << trace;
            }
        }
    }
    std::cout << "[ faults   ] " << injected << " faults injected over " << calls
              << " calls of a save" << (backups ? " with its backup\n" : "\n");
    RecordProperty(backups ? "faults_injected_with_backup" : "faults_injected", injected);
    EXPECT_GE(injected, 3 * calls);
}

TEST_F(SaveSafety, AFaultAtAnyCallLeavesTheMemberWholeAndIsNeverASave) {
    sweep_every_call(false);
}

TEST_F(SaveSafety, AFaultAtAnyCallOfASaveWithItsBackupLeavesNoCopyThatLies) {
    sweep_every_call(true);
}

// Two faults, the second among the calls that mend the first: the member is all old unless
// the user is told that the file may be damaged, and it is never told it saved what it did not.
TEST_F(SaveSafety, AFaultWhileMendingAFaultIsToldAsDamageOrMended) {
    const Bytes old_file = test::patterned_save();
    test::write_file(save, old_file);
    load_then_store(save, [] { test::inject_save_fault(0, SaveFault::io_error); });
    const int calls = test::save_calls_made();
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
                        test::inject_save_faults({{nth, first}, {later, second}});
                    });
                    injected += test::save_faults_struck();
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
    test::write_file(save, test::patterned_save());
    load_then_store(save, [] { test::inject_save_fault(0, SaveFault::io_error); });
    const int write = test::save_call_number("write"), sync = test::save_call_number("sync");
    ASSERT_GT(write, 0);
    ASSERT_GT(sync, write);
    struct Case {
        int nth;
        SaveFault fault;
        const char* reason;
    };
    for (const Case& c : {
             Case{write, SaveFault::no_space, "The disk is full."},
             Case{sync, SaveFault::no_space, "The disk is full."},
             Case{write, SaveFault::io_error, "Writing the file failed."},
             Case{sync, SaveFault::io_error, "Writing the file failed."},
         }) {
        const Bytes old_file = test::patterned_save();
        test::write_file(save, old_file);
        const Saved saved = load_then_store(save, [&] { test::inject_save_fault(c.nth, c.fault); });
        EXPECT_FALSE(saved.stored) << c.nth;
        EXPECT_EQ(test::read_file(save), old_file) << c.nth;
        ASSERT_EQ(saved.run.key_frames().size(), 1u) << c.nth;
        const std::string text = message_text(saved.run.key_frames()[0].screen);
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.nth << "\n" << text;
    }
}

TEST_F(SaveSafety, AFileThatMayBeDamagedNamesItsBackup) {
    test::write_file(save, test::patterned_save());
    load_then_store(
        save, [] { test::inject_save_fault(0, SaveFault::io_error); }, true);
    const std::vector<std::string> calls = test::save_calls_named();
    // The member's write is the last; after it, the seek and write of the old bytes, then the
    // seek of the read that checks them.
    const int write =
        static_cast<int>(calls.rend() - std::find(calls.rbegin(), calls.rend(), "write"));
    fs::remove_all(state.path / "fenedit");
    test::write_file(save, test::patterned_save());
    const Saved saved = load_then_store(
        save,
        [&] {
            test::inject_save_faults({{write, SaveFault::short_transfer},
                                      {write + 2, SaveFault::io_error},
                                      {write + 3, SaveFault::io_error}});
        },
        true);
    EXPECT_FALSE(saved.stored);
    EXPECT_EQ(test::save_faults_struck(), 3);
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
        stored = flow::store_character();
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

// A byte of the file changed in place by another program.
std::function<void(const fs::path&)> bump(std::size_t offset) {
    return [offset](const fs::path& p) {
        Bytes bytes = test::read_file(p);
        ++bytes.at(offset);
        test::write_file(p, bytes);
    };
}

// Another program changes the file between the load and the save, anywhere in it, its size or
// only its time: nothing is written.
TEST_F(SaveSafety, AFileChangedSinceTheLoadIsNotWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"replaced by rename with the same bytes",
         [](const fs::path& p) {
             test::write_file(p.string() + ".new", test::read_file(p));
             fs::rename(p.string() + ".new", p);
         }},
        {"member's age changed in place", bump(layout::at(1, layout::age))},
        {"a byte the member does not reach, changed in place",
         bump(layout::record_of(1) + layout::member_span)},
        {"another member changed in place", bump(layout::at(2, layout::age))},
        {"the header changed in place", bump(0)},
        {"a byte appended",
         [](const fs::path& p) {
             Bytes bytes = test::read_file(p);
             bytes.push_back(7);
             test::write_file(p, bytes);
         }},
        {"written again with the same bytes, a new time",
         [](const fs::path& p) {
             fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
         }},
    };
    for (const Case& c : cases) {
        test::write_file(save, test::patterned_save());
        Bytes changed;
        const Saved saved = load_then_store(save, [&] {
            c.change(save);
            changed = test::read_file(save);
        });
        EXPECT_FALSE(saved.stored) << c.what;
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
        stored = flow::store_character();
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
        inside_stored = flow::store_character();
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
        swapped_stored = flow::store_character();
    });
    EXPECT_TRUE(swapped_checked);
    EXPECT_FALSE(swapped_stored);
    ASSERT_EQ(swapped.key_frames().size(), 1u);
    EXPECT_NE(message_text(swapped.key_frames()[0].screen).find("It links out of this folder."),
              std::string::npos);
    EXPECT_EQ(test::read_file(dir.path / "notes.txt"), notes);
}

// Another program acting between two of the save's own calls, made certain by the seam: a
// folder of the path swapped for a link out, the file replaced by rename, another member
// changed. Nothing outside the folder is ever written, and the user is told.
struct Race {
    const char* what;
    const char* before_call;  // the call the other program acts just before
    int nth;                  // of those calls, from the save's start
    bool backups;
};

class SaveRaces : public SaveSafety {
  protected:
    // Each case from the same start: saves/L.SAV -> sub/notes.bin, and a folder elsewhere.
    void prepare() const {
        fs::remove_all(folder);
        fs::remove_all(outside);
        fs::remove_all(state.path / "fenedit");
        test::lift_seams();
        fs::create_directories(folder / "sub");
        fs::create_directories(outside / "sub");
        test::write_file(folder / "sub" / "notes.bin", old_file);
        test::write_file(outside / "sub" / "notes.bin", precious);
        fs::create_symlink("sub/notes.bin", linked);
    }
    // `sub/` becomes a link to a folder of the user's outside the save folder.
    void swap_the_folder() const {
        fs::rename(folder / "sub", folder / "sub.old");
        fs::create_symlink(outside / "sub", folder / "sub");
    }
    // Loads member 1 through the link, sets the new member, arms `race`, saves.
    Saved save_while(const Race& race, const std::function<void()>& act) {
        return load_then_store(
            linked,
            [&] {
                test::inject_save_faults({});
                test::before_save_call(race.before_call, race.nth, act);
            },
            race.backups);
    }
    std::string told(const Saved& saved) const {
        EXPECT_EQ(test::save_actions_waiting(), 0) << "the other program never acted";
        const auto frames = saved.run.key_frames();
        return frames.size() == 1 ? message_text(frames[0].screen) : "(no message)";
    }

    const fs::path folder = dir.path / "saves", outside = dir.path / "elsewhere";
    const fs::path linked = folder / "L.SAV";
    const Bytes old_file = test::patterned_save(), precious = test::patterned_save(3000);
};

TEST_F(SaveRaces, AFolderSwappedForALinkOutIsNeverWrittenThrough) {
    for (const Race& race : {
             Race{"before the save opens the file", "open", 1, false},
             Race{"before the last look, after the check", "open_to_look", 1, false},
             Race{"before the backup is made", "create", 2, true},
         }) {
        prepare();
        const Saved saved = save_while(race, [&] { swap_the_folder(); });
        EXPECT_FALSE(saved.stored) << race.what;
        EXPECT_EQ(test::read_file(outside / "sub" / "notes.bin"), precious) << race.what;
        EXPECT_NE(told(saved).find("Not saved to L.SAV"), std::string::npos) << race.what << "\n"
                                                                             << told(saved);
    }
}

// Where the system has no openat2, each part of the path is opened in turn from the folder.
TEST_F(SaveRaces, StepByStepTheFolderSwapIsRefusedAndLinksWithinStillWork) {
    prepare();
    test::write_file(folder / "sub" / "REAL.SAV", old_file);
    fs::create_symlink("sub/../sub/./REAL.SAV", folder / "DOTS.SAV");
    fs::create_symlink(folder / "sub" / "REAL.SAV", folder / "ABSOLUTE.SAV");
    fs::create_symlink("DOTS.SAV", folder / "CHAIN.SAV");
    fs::create_symlink("../elsewhere/sub/notes.bin", folder / "OUT.SAV");
    struct Case {
        const char* name;
        bool opens;
    };
    for (const Case& c : {Case{"DOTS.SAV", true}, Case{"ABSOLUTE.SAV", true},
                          Case{"CHAIN.SAV", true}, Case{"OUT.SAV", false}}) {
        const character::Opened opened =
            character::open_in_folder_stepwise((folder / c.name).string(), true);
        EXPECT_EQ(opened.fd >= 0, c.opens) << c.name;
        if (opened.fd >= 0) ::close(opened.fd);
        if (!c.opens) {
            EXPECT_EQ(opened.error, EXDEV) << c.name;
        }
    }
    swap_the_folder();
    const character::Opened swapped = character::open_in_folder_stepwise(linked.string(), true);
    EXPECT_LT(swapped.fd, 0);
    EXPECT_EQ(swapped.error, EXDEV);
    EXPECT_EQ(test::read_file(outside / "sub" / "notes.bin"), precious);
}

// The backup is copied from the file the save checked, never from what the name leads to later;
// when the swap is undone before the last look the save goes, with that copy. Left in place,
// nothing is written, and the copy made for it goes again.
TEST_F(SaveRaces, TheBackupIsOfTheFileCheckedWhateverIsPutInItsPlace) {
    for (const char* target : {"elsewhere", "/dev/zero"}) {
        for (const bool undone : {true, false}) {
            SCOPED_TRACE(std::string(target) + (undone ? ", undone" : ""));
            prepare();
            const fs::path other = std::string(target) == "elsewhere"
                                       ? outside / "sub" / "notes.bin"
                                       : fs::path(target);
            const Saved saved = load_then_store(
                linked,
                [&] {
                    test::inject_save_faults({});
                    test::before_save_call("create", 2, [&] {
                        fs::remove(linked);
                        fs::create_symlink(other, linked);
                    });
                    if (!undone) return;
                    test::before_save_call("rename", 1, [&] {
                        fs::remove(linked);
                        fs::create_symlink("sub/notes.bin", linked);
                    });
                },
                true);
            EXPECT_EQ(test::save_actions_waiting(), 0) << "the other program never acted";
            EXPECT_EQ(test::read_file(outside / "sub" / "notes.bin"), precious);
            const std::string copy = character::backup_made_of(linked.string());
            if (undone) {
                EXPECT_TRUE(saved.stored);
                ASSERT_FALSE(copy.empty());
                EXPECT_EQ(test::read_file(copy), old_file);
                continue;
            }
            EXPECT_FALSE(saved.stored);
            EXPECT_NE(told(saved).find("The file was changed by"), std::string::npos)
                << told(saved);
            EXPECT_TRUE(copy.empty());
            EXPECT_TRUE(character::backups_of(linked.string()).copies.empty());
        }
    }
}

// Another program between the backup and the write: the game saves over the file by rename, or
// changes another member in place. Nothing is written, and the user is told.
TEST_F(SaveRaces, AChangeWhileTheBackupIsMadeIsNotOverwritten) {
    Bytes game_file = test::patterned_save();
    test::put_field(game_file, layout::at(0, layout::real_name), "Saved by the game", 23);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> act;
    };
    for (const Case& c : {
             Case{"a new save renamed over it",
                  [&](const fs::path& p) {
                      test::write_file(p.string() + ".new", game_file);
                      fs::rename(p.string() + ".new", p);
                  }},
             Case{"another member changed in place",
                  [&](const fs::path& p) {
                      Bytes bytes = test::read_file(p);
                      ++bytes[layout::at(3, layout::age)];
                      test::write_file(p, bytes);
                  }},
         }) {
        prepare();
        const fs::path real = folder / "sub" / "notes.bin";
        Bytes expected;
        const Saved saved = save_while(Race{"", "rename", 1, true}, [&] {
            c.act(real);
            expected = test::read_file(real);
        });
        EXPECT_FALSE(saved.stored) << c.what;
        EXPECT_EQ(test::read_file(real), expected) << c.what;
        EXPECT_NE(told(saved).find("The file was changed by"), std::string::npos) << c.what << "\n"
                                                                                  << told(saved);
    }
}

// The first save of a file in a run copies it as it was; later saves do not; ten are kept.
TEST_F(SaveSafety, TheFirstSaveOfARunKeepsACopyOfTheFileAsItWas) {
    const fs::path folder = character::backup_folder_of(save.string());
    ASSERT_EQ(folder.parent_path(), state.path / "fenedit" / "backups");
    fs::create_directories(folder);
    // Twelve older copies, and one of another file that is not counted with them.
    for (int i = 0; i < 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "PARTY.SAV.2001%04d-120000Z", 101 + i);
        test::write_file(folder / name, Bytes{1});
    }
    test::write_file(folder / "OTHER.SAV.20010101-120000Z", Bytes{2});
    const Bytes old_file = test::patterned_save();
    test::write_file(save, old_file);

    const Saved first = load_then_store(
        save, [] {}, true);
    ASSERT_TRUE(first.stored);
    std::vector<std::string> names = names_in(folder);
    ASSERT_EQ(names.size(), 12u) << "ten of PARTY.SAV, the other file's and the source";
    EXPECT_EQ(names.front(), "OTHER.SAV.20010101-120000Z");
    EXPECT_EQ(names[1], "PARTY.SAV.20010104-120000Z") << "the three oldest went";
    EXPECT_EQ(names.back(), "source");
    EXPECT_EQ(test::read_file(folder / "source"), [&] {
        const std::string line = dir.path.string() + "\n";
        return Bytes(line.begin(), line.end());
    }());
    const std::string newest = names[names.size() - 2];
    ASSERT_EQ(newest.size(), std::string("PARTY.SAV.20260101-120000Z").size()) << newest;
    EXPECT_EQ(test::read_file(folder / newest), old_file);
    EXPECT_EQ(character::backup_made_of(save.string()), (folder / newest).string());
    const std::vector<character::BackupCopy> listed = character::backups_of(save.string()).copies;
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed.back().path, (folder / newest).string());
    EXPECT_EQ(listed.back().size, static_cast<std::int64_t>(old_file.size()));
    EXPECT_LE(std::abs(listed.back().made - std::time(nullptr)), 5) << "the stamp is UTC";
    EXPECT_EQ(listed.front().size, 1);
}

TEST_F(SaveSafety, ASecondSaveInTheSameRunMakesNoSecondCopy) {
    const fs::path folder = state.path / "fenedit" / "backups";
    test::write_file(save, test::patterned_save());
    bool first = false, second = false;
    test::run_scripted({}, [&] {
        character::save_path = save.string();
        character::party_slot = 0;
        first = flow::store_character();
        character::party_slot = 1;
        second = flow::store_character();
    });
    EXPECT_TRUE(first && second);
    EXPECT_EQ(names_in(folder).size(), 1u);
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

}  // namespace
