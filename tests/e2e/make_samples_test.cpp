// The sample generator: the files it writes, read back by the editor's own record passes,
// and the files it must leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "character/record.h"
#include "character/record_screens.h"
#include "e2e/process.h"
#include "flow/program.h"
#include "host/backend.h"
#include "support/record_oracle.h"
#include "support/scripted_backend.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs the generator as a child process on temporary folders and judges it by exit status, error
// text and byte-for-byte comparison of the files it leaves. One test instead loads the results
// through the editor's own code, which is steered by globals: save_path and party_slot are set
// before the load calls, and the values are then read from character_fields and nickname. The list
// of sample names is shared by the tests, both as the expected folder contents and as the files to
// walk through.
const std::string make_samples = MAKE_SAMPLES_BINARY;
// Kept in sorted order because it is compared directly with the sorted result of regular_files; a
// new name has to go in its sorted place.
const std::vector<std::string> sample_names = {"OLD/CAMP.SAV", "PARTY1.SAV", "PARTY2.SAV"};

// A path that cannot be opened gives an empty string and no error, so a missing file shows up only
// in the caller's comparison.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a child process is started to look at it.
void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> regular_files(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir).string());
    }
    // Directory iteration has no specified order, so the names are sorted to make the result
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

int run_make_samples(const fs::path& dir) {
    return run_process({make_samples, dir.string()}).exit_status;
}

TEST(MakeSamples, WritesTheSameFilesOnEveryRun) {
    test::TempDir first;
    test::TempDir second;
    ASSERT_EQ(run_make_samples(first.path / "saves"), 0);
    ASSERT_EQ(run_make_samples(second.path / "a" / "b"), 0);  // missing parents are made
    EXPECT_EQ(regular_files(first.path / "saves"), sample_names);
    for (const auto& name : sample_names) {
        const std::string bytes = file_bytes(first.path / "saves" / name);
        // The size is checked as well because two unreadable files would both come back empty and
        // compare equal.
        EXPECT_EQ(bytes.size(), 4096u) << name;
        EXPECT_EQ(bytes, file_bytes(second.path / "a" / "b" / name)) << name;
    }
}

// The members as the editor sees them: names from the roster's pass, values from the sheet's.
TEST(MakeSamples, EveryMemberIsAPlausibleCharacterToTheEditor) {
    test::TempDir dir;
    ASSERT_EQ(run_make_samples(dir.path), 0);
    test::ScriptedBackend no_keys;  // a failure's message window would stop at its key
    host::use_backend(&no_keys);
    int values_above_99 = 0;
    bool full_name = false;
    bool full_nickname = false;
    for (const auto& name : sample_names) {
        // Neither read_party_names nor load_character is given a path, so this global has to be
        // set before both.
        character::save_path = (dir.path / name).string();
        const std::string bytes = file_bytes(character::save_path);
        character::PartyNames names{};
        ASSERT_TRUE(character::read_party_names(names)) << name;
        std::set<std::string> distinct;
        for (int slot = 0; slot < character::party_size; ++slot) {
            const std::string real_name = names[static_cast<std::size_t>(slot)].data();
            distinct.insert(real_name);
            EXPECT_FALSE(real_name.empty()) << name << " " << slot;
            // The cast matters where char is signed: an accented letter's byte such as 0xE9 would
            // be -23 there and fail as a control character.
            EXPECT_TRUE(std::all_of(real_name.begin(), real_name.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x20; }))
                << name << " " << slot;
            full_name |= real_name.size() == 23;

            // Chooses the member for load_character, which takes no argument and fills the shared
            // fields read below.
            character::party_slot = slot;
            ASSERT_TRUE(character::load_character()) << name << " " << slot;
            const auto& fields = character::character_fields;
            EXPECT_GE(fields[0], 14) << name << " " << slot;  // age
            EXPECT_LE(fields[0], 99) << name << " " << slot;
            EXPECT_LE(fields[1], 1) << name << " " << slot;  // sex
            full_nickname |= std::string(character::nickname.data()).size() == 9;
            // Starts at index 2 to leave out age and sex. The count runs on over all the files, so
            // the limit after the loop is for the whole set and not for one member.
            values_above_99 += static_cast<int>(
                std::count_if(fields.begin() + 2, fields.end(), [](auto v) { return v > 99; }));
            // The game keeps its second attribute block equal to the first.
            const std::size_t copy = test::record::at(slot, test::record::attributes_copy);
            // The attributes follow age and sex in the loaded fields, so byte i of the second
            // block, taken raw from the file, is matched with fields[2 + i].
            for (std::size_t i = 0; i < test::record::attributes_copy.width; ++i) {
                EXPECT_EQ(static_cast<unsigned char>(bytes[copy + i]), fields[2 + i])
                    << name << " " << slot << " attribute " << i;
            }
        }
        // A repeated name would be stored once in the set and make it smaller than four.
        EXPECT_EQ(distinct.size(), 4u) << name;
    }
    // Detaches the local backend before it goes out of scope.
    host::use_backend(nullptr);
    EXPECT_LE(values_above_99, 1);  // mostly 0 to 99
    EXPECT_TRUE(full_name);         // the awkward cases are there to try
    EXPECT_TRUE(full_nickname);
}

TEST(MakeSamples, BadArgumentsGiveTheUsage) {
    // No argument, one too many, an option in place of a folder, and an empty name. All end with
    // status 2, which keeps them apart from the status 1 of a refused overwrite.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"-h"}, {""}}) {
        std::vector<std::string> argv = {make_samples};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult result = run_process(argv);
        EXPECT_EQ(result.exit_status, 2) << args.size();
        EXPECT_NE(result.err.find("usage: make_samples DIR"), std::string::npos) << result.err;
    }
}

TEST(MakeSamples, OverwritesItsOwnFilesAfterAnEdit) {
    test::TempDir dir;
    ASSERT_EQ(run_make_samples(dir.path), 0);
    const std::string fresh = file_bytes(dir.path / "PARTY1.SAV");
    std::string edited = fresh;
    // A single byte changes and the size stays the same, so the generator still has to take the
    // file for its own.
    edited[test::record::at(0, test::record::age)] = 99;  // an age changed in the editor
    write_bytes(dir.path / "PARTY1.SAV", edited);
    ASSERT_EQ(run_make_samples(dir.path), 0);
    EXPECT_EQ(file_bytes(dir.path / "PARTY1.SAV"), fresh);
}

// A file of that name that is not ours: nothing at all is written, and the user is told.
TEST(MakeSamples, LeavesOtherFilesOfTheSameNamesAlone) {
    struct Case {
        const char* name;
        bool as_link;  // a link to a file of the user's
    };
    // The later names matter: a generator that checked each target just before writing it could
    // already have made the earlier files, which the loop at the end would find.
    for (auto [name, as_link] : {Case{"PARTY2.SAV", false}, Case{"OLD/CAMP.SAV", false},
                                 Case{"PARTY1.SAV", true}, Case{"PARTY2.SAV", true}}) {
        test::TempDir dir;
        // Made beforehand because neither an output stream nor create_symlink creates a missing
        // parent folder.
        fs::create_directories(dir.path / "OLD");
        const std::string precious(5000, 'x');
        write_bytes(dir.path / "precious.bin", precious);
        if (as_link) {
            fs::create_symlink(dir.path / "precious.bin", dir.path / name);
        } else {
            write_bytes(dir.path / name, precious);
        }
        const ProcessResult result = run_process({make_samples, dir.path.string()});
        EXPECT_EQ(result.exit_status, 1) << name;
        EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
        // In the link cases this is the file the link leads to, so writing through the link would
        // show here.
        EXPECT_EQ(file_bytes(dir.path / "precious.bin"), precious) << name;
        EXPECT_EQ(file_bytes(dir.path / name), precious) << name;
        for (const auto& sample : sample_names) {
            if (sample != name) {
                EXPECT_FALSE(fs::exists(dir.path / sample)) << sample;
            }
        }
    }
}

}  // namespace
}  // namespace e2e
