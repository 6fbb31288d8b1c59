// The save-file record: where each member's values lie, what a store changes, and what every
// kind of unusable file leaves behind (nothing changed, and a message naming the file).
#include "character/record.h"

#include <gtest/gtest.h>

#include "character/record_screens.h"
#include "flow/store_character.h"
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "character/backup.h"
#include "flow/program.h"
#include "host/text_screen.h"
#include "screen/kit.h"
#include "support/real_name.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using character::character_fields;
using test::Bytes;

// A record holds the attributes twice. The second block is a field of its own here because a load
// ignores it while a store fills it.
enum class Field { age, sex, real_name, nickname, attributes, attributes_copy, skills };

// Unlike layout::Place, whose offset counts within a member's record, this offset counts from the
// start of the file.
struct Place {
    int member;
    Field field;
    std::size_t offset, width;
};

// Every field that a pass touches, for all four members, at its absolute offset in the file.
std::vector<Place> geometry() {
    namespace layout = test::record;
    // Both the load and the store test walk this table, so a field missing here would go unchecked
    // by the first and spoil the byte count in the second.
    const std::pair<Field, layout::Place> fields[] = {
        {Field::age, layout::age},
        {Field::sex, layout::sex},
        {Field::real_name, layout::real_name},
        {Field::nickname, layout::nickname},
        {Field::attributes, layout::attributes},
        {Field::attributes_copy, layout::attributes_copy},
        {Field::skills, layout::skills},
    };
    std::vector<Place> places;
    for (int member = 0; member < character::party_size; ++member) {
        for (const auto& [field, place] : fields) {
            places.push_back({member, field, layout::at(member, place), place.width});
        }
    }
    return places;
}

// Where a field's values stand in memory: the first index in character_fields.
std::size_t first_value(Field field) {
    // Age is value 0, sex value 1, the seven attributes are values 2 to 8, and the skills follow
    // from 9. Both attribute blocks map to 2, since a store writes the same seven values to each.
    switch (field) {
        case Field::age:
            return 0;
        case Field::sex:
            return 1;
        case Field::attributes:
        case Field::attributes_copy:
            return 2;
        case Field::skills:
            return 9;
        // Reached for the two name fields, which are text and have no place in character_fields.
        // Callers branch on the names first, so this 0 is not used as an index.
        default:
            return 0;
    }
}

// The range has to lie inside bytes; nothing is checked here.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t width) {
    return Bytes(bytes.begin() + static_cast<long>(offset),
                 bytes.begin() + static_cast<long>(offset + width));
}

template <std::size_t N>
Bytes text_bytes(const std::array<char, N>& text) {
    // strnlen stops at N, so text that fills the array without a NUL is taken whole and nothing
    // behind the array is read.
    const std::size_t length = strnlen(text.data(), N);
    return Bytes(text.begin(), text.begin() + static_cast<long>(length));
}

// The message window's text lines (rows 9 to 11, columns 5 to 35), one per line.
std::string message_text(const host::TextScreen& screen) {
    std::string text;
    // Each row is read at its full 31 cells, padding included. A text is therefore found by the
    // tests only if it stands unbroken on one row.
    for (int row = 9; row <= 11; ++row) text += test::row_text(screen, row, 5, 31) + "\n";
    return text;
}

// Gives each test its own folder and the path of a save file in it, not yet created. The passes
// work on globals (save_path, party_slot, character_fields, nickname, real_name), so a test sets
// what it needs inside the function it hands to run.
class Record : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT as well, so that what a test put in place of the real calls does
    // not reach the next test.
    void TearDown() override { test::lift_seams(); }

    // Runs `pass` with save_path naming `path`, on `keys`.
    test::ScriptedRun run(const fs::path& path, const std::function<void()>& pass,
                          const std::vector<host::Key>& keys = {}) {
        // save_path is set within the scripted run, right before the pass, so it holds whatever
        // the start of a run does to the globals. The references captured here stay valid because
        // run_scripted returns only after the function has run.
        return test::run_scripted(keys, [&] {
            character::save_path = path.string();
            pass();
        });
    }

    // Has to stay above save, whose initializer uses dir.path: members are initialized in the
    // order of their declaration.
    test::TempDir dir;
    fs::path save = dir.path / "PARTY.SAV";
};

// Loads each member in turn and compares memory with the bytes at that member's offsets. The real
// name comes from the name pass, which gives all members at once; the rest comes from the load of
// the member in party_slot.
TEST_F(Record, EveryFieldIsReadFromItsPlace) {
    const Bytes file = test::patterned_save();
    test::write_file(save, file);
    for (int member = 0; member < character::party_size; ++member) {
        character::PartyNames names{};
        bool loaded = false, listed = false;
        const auto result = run(save, [&] {
            character::party_slot = member;
            loaded = character::load_character();
            listed = character::read_party_names(names);
        });
        ASSERT_TRUE(loaded && listed) << member;
        EXPECT_TRUE(result.key_frames().empty()) << "no message window";
        for (const Place& place : geometry()) {
            if (place.member != member) continue;
            const Bytes stored = slice(file, place.offset, place.width);
            Bytes in_memory;
            // The names compare equal only if they fill their fields: text_bytes stops at a NUL,
            // while stored always has the full width. The pattern's names therefore must not
            // contain one.
            if (place.field == Field::real_name) {
                in_memory = text_bytes(names[static_cast<std::size_t>(member)]);
            } else if (place.field == Field::nickname) {
                in_memory = text_bytes(character::nickname);
            } else {
                for (std::size_t i = 0; i < place.width; ++i) {
                    in_memory.push_back(
                        static_cast<std::uint8_t>(character_fields[first_value(place.field) + i]));
                }
            }
            if (place.field == Field::attributes_copy) {
                // This can only tell the blocks apart because the pattern fills them with
                // different bytes. A load that took its values from the second block would make
                // the two sides equal.
                EXPECT_NE(in_memory, stored) << "the second block is not what is read";
            } else {
                EXPECT_EQ(in_memory, stored) << member << " at " << place.offset;
            }
        }
    }
}

TEST_F(Record, AStoreWritesEveryFieldAtItsPlaceAndNothingElse) {
    const Bytes file = test::patterned_save();
    for (int member = 0; member < character::party_size; ++member) {
        test::write_file(save, file);
        bool stored = false;
        run(save, [&] {
            character::party_slot = member;
            // The high byte of each value is dropped on the way out.
            for (std::size_t i = 0; i < character_fields.size(); ++i) {
                character_fields[i] = static_cast<std::uint16_t>(0x0300 + 0x40 + i);
            }
            std::strcpy(character::nickname.data(), "Nicknamed");
            std::strcpy(character::real_name.data(), "Twenty-three characters");
            stored = flow::store_character();
        });
        ASSERT_TRUE(stored) << member;

        Bytes expected = file;
        std::size_t written = 0;
        for (const Place& place : geometry()) {
            if (place.member != member) continue;
            written += place.width;
            if (place.field == Field::real_name) {
                test::put_field(expected, place.offset, "Twenty-three characters", place.width);
            } else if (place.field == Field::nickname) {
                test::put_field(expected, place.offset, "Nicknamed", place.width);
            } else {
                for (std::size_t i = 0; i < place.width; ++i) {
                    expected[place.offset + i] =
                        static_cast<std::uint8_t>(0x40 + first_value(place.field) + i);
                }
            }
        }
        EXPECT_EQ(written, 67u);
        EXPECT_EQ(test::read_file(save), expected) << member;
    }
}

// Loading a member and storing it unchanged, as the roster does (the name from the name pass,
// its trailing blanks cut): only the second block, the bytes behind a name's first NUL and the
// cut blanks change.
TEST_F(Record, AStoreWithoutChangesAltersOnlyWhatItMay) {
    Bytes file = test::patterned_save();
    // Member 2: junk behind each name's NUL, blanks behind the real name, Sex 2, Strength 150.
    std::memcpy(&file[test::record::at(2, test::record::real_name)], "Bran the Bold  \0junk!!!",
                23);
    std::memcpy(&file[test::record::at(2, test::record::nickname)], "Wren\0junk", 9);
    file[test::record::at(2, test::record::sex)] = 2;
    file[test::record::at(2, test::record::attributes) + 1] = 150;
    test::write_file(save, file);

    test::RoundTrip trip;
    run(save, [&] {
        trip = test::load_and_store_member(2, [] {
            EXPECT_EQ(character_fields[1], 2);
            EXPECT_EQ(character_fields[3], 150);
        });
    });
    ASSERT_TRUE(trip.names_read);
    ASSERT_TRUE(trip.loaded);
    ASSERT_TRUE(trip.stored);

    Bytes expected = file;
    test::put_field(expected, test::record::at(2, test::record::real_name), "Bran the Bold", 23);
    test::put_field(expected, test::record::at(2, test::record::nickname), "Wren", 9);
    std::memcpy(&expected[test::record::at(2, test::record::attributes_copy)],
                &file[test::record::at(2, test::record::attributes)], 7);
    EXPECT_EQ(test::read_file(save), expected);
}

// Member 1's text fields as stored, as the name pass or the load gives them, and as a store
// writes them back after the roster's trim.
TEST_F(Record, NamesAndNicknamesComeAndGoAsStored) {
    using namespace std::string_view_literals;
    const auto real_name = test::record::real_name, nickname = test::record::nickname;
    struct Case {
        test::record::Place place;
        std::string_view field;  // the field's bytes in the file
        std::string_view taken;  // the name pass's text, or the loaded nickname
        std::string_view saved;  // the field after a store
    };
    const Case cases[] = {
        {real_name, "A name that fills it up"sv, "A name that fills it up"sv,
         "A name that fills it up"sv},
        {real_name, std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 23), ""sv,
         std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 23)},
        {real_name, std::string_view("Aldric   \0\0\0\0\0\0\0\0\0\0\0\0\0\0", 23), "Aldric   "sv,
         std::string_view("Aldric\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 23)},
        {real_name, std::string_view("\x8E\x99ric \xE1\xFF\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 23),
         "\x8E\x99ric \xE1\xFF"sv,
         std::string_view("\x8E\x99ric \xE1\xFF\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 23)},
        {nickname, "Ninechars"sv, "Ninechars"sv, "Ninechars"sv},
        {nickname, std::string_view("\0\0\0\0\0\0\0\0\0", 9), ""sv,
         std::string_view("\0\0\0\0\0\0\0\0\0", 9)},
        {nickname, std::string_view("\xDB\x80\0x\0\0\0\0\0", 9), "\xDB\x80"sv,
         std::string_view("\xDB\x80\0\0\0\0\0\0\0", 9)},
    };
    for (const auto& [place, field, taken, saved] : cases) {
        ASSERT_EQ(field.size(), place.width);
        const std::size_t at = test::record::at(1, place);
        Bytes file = test::patterned_save();
        std::memcpy(&file[at], field.data(), place.width);
        test::write_file(save, file);
        std::string nickname_loaded;
        test::RoundTrip trip;
        run(save, [&] {
            trip = test::load_and_store_member(
                1, [&] { nickname_loaded = character::nickname.data(); });
        });
        ASSERT_TRUE(trip.names_read) << taken;
        ASSERT_TRUE(trip.loaded) << taken;
        EXPECT_EQ(
            place.offset == real_name.offset ? std::string(trip.names[1].data()) : nickname_loaded,
            taken);
        ASSERT_TRUE(trip.stored) << taken;
        EXPECT_EQ(slice(test::read_file(save), at, place.width), Bytes(saved.begin(), saved.end()))
            << taken;
    }
}

TEST_F(Record, TheCheckTakesAFileOfExactlyTheBytesItNeeds) {
    for (auto [size, usable] : {std::pair{test::record::least_size - 1, false},
                                std::pair{test::record::least_size, true}}) {
        test::write_file(save, test::patterned_save(size));
        // Starts as the opposite of what is expected, so a check that did not run cannot pass. The
        // key is there for the message about the short file; the usable one shows none and leaves
        // it unused.
        bool checked = !usable;
        run(save, [&] { checked = character::check_save_file(); }, {host::plain_key('x')});
        EXPECT_EQ(checked, usable) << size;
        EXPECT_EQ(fs::file_size(save), size);
    }
}

// A file that cannot be used, for each pass: the pass says so, keeps its half-read values out
// of memory, writes nothing, and the message window names the file until a key is pressed.
TEST_F(Record, EveryUnusableFileIsReportedAndLeftAlone) {
    enum class Pass { check, names, load, store };
    struct Case {
        test::Unusable kind;
        std::string_view reason;
    };
    const Case cases[] = {
        {test::Unusable::missing, "The file is no longer there."},
        {test::Unusable::directory, "It is not an ordinary file."},
#ifndef _WIN32  // FIFOs and devices as save files are POSIX's
        {test::Unusable::fifo, "It is not an ordinary file."},
        {test::Unusable::device, "It is not an ordinary file."},
#endif
        {test::Unusable::too_short, "Too short to hold a party."},
        {test::Unusable::read_only, "The file may not be changed."},
    };
    for (const Case& c : cases) {
        for (Pass pass : {Pass::check, Pass::names, Pass::load, Pass::store}) {
            test::TempDir here;
            const fs::path path = test::make_unusable(c.kind, here);
            const test::PathState before = test::state_of(path);
            const int descriptors = test::descriptors_on(path);
            const std::string trace =
                path.string() + " pass " + std::to_string(static_cast<int>(pass));

            bool result = true;
            character::PartyNames names{};
            names[0][0] = 'N';
            std::array<char, 10> nickname_after{};
            std::uint16_t age_after = 0;
            host::TextScreen screen_before{}, screen_after{};
            const auto ran = run(path,
                                 [&] {
                                     character_fields[0] = 77;
                                     character::nickname[0] = 'K';
                                     screen_before = host::text_screen;
                                     switch (pass) {
                                         case Pass::check:
                                             result = character::check_save_file();
                                             break;
                                         case Pass::names:
                                             result = character::read_party_names(names);
                                             break;
                                         case Pass::load:
                                             result = character::load_character();
                                             break;
                                         case Pass::store:
                                             result = flow::store_character();
                                             break;
                                     }
                                     screen_after = host::text_screen;
                                     nickname_after = character::nickname;
                                     age_after = character_fields[0];
                                 },
                                 {host::plain_key('x')});

            EXPECT_FALSE(result) << trace;
            EXPECT_FALSE(ran.ran_out_of_keys) << trace;
            EXPECT_EQ(ran.backend.keys_left(), 0u) << trace;
            ASSERT_EQ(ran.key_frames().size(), 1u) << trace;
            const auto frames = ran.key_frames();
            const host::TextScreen& shown = frames[0].screen;
            const std::string text = message_text(shown);
            const std::string heading = pass == Pass::store ? "Not saved to " : "Cannot use ";
            EXPECT_NE(text.find(heading + path.filename().string()), std::string::npos)
                << trace << "\n"
                << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << trace << "\n" << text;
            EXPECT_EQ(shown.at(8, 3), (host::Cell{0xDA, 0x71})) << trace;
            EXPECT_EQ(shown.at(9, 5).attribute, 0x7F) << trace;

            // The window has gone again; a store's notice alone stays, for the sheet to remove.
            if (pass == Pass::store) {
                for (int column = 24; column < 59; ++column) {
                    screen_after.at(23, column) = screen_before.at(23, column);
                }
            }
            EXPECT_EQ(screen_after.cells, screen_before.cells) << trace;
            EXPECT_EQ(test::state_of(path), before) << trace;
            EXPECT_EQ(test::descriptors_on(path), descriptors) << trace;
            EXPECT_EQ(names[0][0], 'N') << trace;
            EXPECT_EQ(nickname_after[0], 'K') << trace;
            EXPECT_EQ(age_after, 77) << trace;
            test::lift_seams();
        }
    }
}

// The passes themselves show nothing and ask for no key: each returns what happened, for the
// screens to tell and for callers that draw no screen.
TEST_F(Record, ThePassesReturnTheirOutcomeAndShowNothing) {
    using character::SaveFailure;
    // Where the test above looks for a text in the message window, this one pairs each kind of
    // file with the value that the passes return.
    struct Case {
        test::Unusable kind;
        SaveFailure failure;
    };
    for (const auto& [kind, failure] : {
             Case{test::Unusable::missing, SaveFailure::missing},
             Case{test::Unusable::directory, SaveFailure::not_regular},
#ifndef _WIN32  // FIFOs and devices as save files are POSIX's
             Case{test::Unusable::fifo, SaveFailure::not_regular},
             Case{test::Unusable::device, SaveFailure::not_regular},
#endif
             Case{test::Unusable::too_short, SaveFailure::too_short},
             Case{test::Unusable::read_only, SaveFailure::not_permitted},
         }) {
        test::TempDir here;
        const fs::path path = test::make_unusable(kind, here);
        std::vector<SaveFailure> failures;
        // Starts as saved, the opposite of what is expected, so the result has to come from
        // save_member.
        character::StoreOutcome stored{character::Stored::saved};
        // No keys are passed: a wait for one would set ran_out_of_keys, and anything drawn would
        // make the screen differ from a new one.
        const auto ran = run(path, [&] {
            character::PartyNames names{};
            failures = {character::check_file(), character::read_names(names),
                        character::load_member()};
            stored = character::save_member();
        });
        // The three reading passes must agree on the reason, so a screen can tell the same story
        // whichever of them met the file first.
        EXPECT_EQ(failures, std::vector<SaveFailure>(3, failure)) << path;
        EXPECT_EQ(stored.result, character::Stored::not_saved) << path;
        EXPECT_EQ(stored.failure, failure) << path;
        EXPECT_FALSE(ran.ran_out_of_keys) << path;
        EXPECT_EQ(host::text_screen, host::TextScreen{}) << path;
        test::lift_seams();
    }

    test::write_file(save, test::patterned_save());
    std::vector<character::Stored> results;
    const auto ran = run(save, [&] {
        // The load comes first, because a store can only notice a change against what was known of
        // the file before.
        EXPECT_EQ(character::load_member(), SaveFailure::none);
        results.push_back(character::save_member().result);
        test::Bytes changed = test::read_file(save);
        // Flipping one bit gives a different byte whatever was there. It stands for another
        // program that writes the same file between two saves, and the second save has to report
        // changed instead of overwriting it.
        changed[test::record::at(0, test::record::age)] ^= 1;
        test::write_file(save, changed);
        results.push_back(character::save_member().result);
    });
    EXPECT_EQ(results, (std::vector{character::Stored::saved, character::Stored::changed}));
    EXPECT_FALSE(ran.ran_out_of_keys);
    EXPECT_EQ(host::text_screen, host::TextScreen{});
}

// The file changes between the check and a later pass.
TEST_F(Record, AFileThatVanishesOrShrinksAfterTheCheckIsNotReadPastItsEnd) {
    struct Case {
        std::function<void(const fs::path&)> change;
        std::string_view reason;
    };
    const Case cases[] = {
        {[](const fs::path& p) { fs::remove(p); }, "The file is no longer there."},
        {[](const fs::path& p) { fs::resize_file(p, 2000); }, "Too short to hold a party."},
    };
    for (const Case& c : cases) {
        for (int pass = 0; pass < 3; ++pass) {
            test::write_file(save, test::patterned_save());
            bool checked = false, result = true;
            test::PathState before;
            const auto ran = run(save,
                                 [&] {
                                     checked = character::check_save_file();
                                     c.change(save);
                                     before = test::state_of(save);
                                     character::PartyNames names{};
                                     if (pass == 0) result = character::read_party_names(names);
                                     if (pass == 1) result = character::load_character();
                                     if (pass == 2) result = flow::store_character();
                                 },
                                 {host::plain_key('x')});
            EXPECT_TRUE(checked);
            EXPECT_FALSE(result) << pass;
            ASSERT_EQ(ran.key_frames().size(), 1u);
            EXPECT_NE(message_text(ran.key_frames()[0].screen).find(c.reason), std::string::npos)
                << message_text(ran.key_frames()[0].screen);
            EXPECT_EQ(test::state_of(save), before) << "not created, not grown";
        }
    }
}

#ifndef _WIN32  // Windows has no limit on a file's size to set
// A real write failure: a file-size limit below the record makes the kernel refuse the
// writes, also for root. SIGXFSZ is ignored so that the write returns an error instead.
class WriteLimit {
  public:
    explicit WriteLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~WriteLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

  private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(Record, AFailedWriteIsNotASave) {
    // At the record's first byte nothing gets written; at 440 the write stops inside the name.
    for (rlim_t limit : {rlim_t{test::record::first_record}, rlim_t{440}}) {
        const Bytes file = test::patterned_save();
        test::write_file(save, file);
        bool stored = true;
        const auto ran = run(save,
                             [&] {
                                 character::party_slot = 0;
                                 std::strcpy(character::real_name.data(), "New name");
                                 // The limit would stop the backup's copy before the save.
                                 character::backups_enabled = false;
                                 WriteLimit write_limit(limit);
                                 stored = flow::store_character();
                             },
                             {host::plain_key('x')});
        EXPECT_FALSE(stored) << limit;
        ASSERT_EQ(ran.key_frames().size(), 1u);
        const auto frames = ran.key_frames();
        const test::Frame& message = frames[0];
        EXPECT_GE(message.time_ms, 1500) << "told after the notice's wait";
        EXPECT_NE(message_text(message.screen).find("Not saved to PARTY.SAV"), std::string::npos);
        EXPECT_NE(message_text(message.screen).find("Writing the file failed."), std::string::npos);

        const Bytes after = test::read_file(save);
        ASSERT_EQ(after.size(), file.size());
        for (std::size_t i = 0; i < file.size(); ++i) {
            if (i < test::record::first_record || i >= limit) {
                ASSERT_EQ(after[i], file[i]) << limit << " byte " << i;
            }
        }
    }
}

#endif

// Watches the file at every wait: while the notice stands, the member is already on disk and
// no descriptor is left open on the file.
class WatchingBackend : public test::ScriptedBackend {
  public:
    explicit WatchingBackend(fs::path path) : path_(std::move(path)) {}
    // Reads the file before passing the wait on, so at_wait shows the disk as it was when the wait
    // began. With several waits the last one counts.
    void sleep_until(std::int64_t ms) override {
        at_wait = test::read_file(path_);
        open_at_wait = test::descriptors_on(path_) != 0;
        test::ScriptedBackend::sleep_until(ms);
    }
    Bytes at_wait;
    // Starts as true so that a store without any wait fails the test instead of passing
    // unobserved.
    bool open_at_wait = true;

  private:
    fs::path path_;
};

TEST_F(Record, TheWriteIsDoneAndClosedBeforeTheNoticeWaits) {
    test::write_file(save, test::patterned_save());
    test::reset_machine();
    WatchingBackend backend(save);
    host::use_backend(&backend);
    character::save_path = save.string();
    character::party_slot = 3;
    character_fields[0] = 42;
    const bool stored = flow::store_character();
    host::use_backend(nullptr);

    ASSERT_TRUE(stored);
    EXPECT_EQ(backend.at_wait.at(test::record::at(3, test::record::age)), 42);
    EXPECT_EQ(backend.at_wait, test::read_file(save));
    EXPECT_FALSE(backend.open_at_wait);
    const auto frames = backend.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].waiting_for_key);
    EXPECT_EQ(test::row_text(frames[0].screen, 23, 24, 35), "   Saving stats ... please wait    ");
    EXPECT_EQ(test::row_attribute(frames[0].screen, 23, 24, 35), 0x9F);
    EXPECT_GE(backend.now_ms(), 1500);
}

}  // namespace
