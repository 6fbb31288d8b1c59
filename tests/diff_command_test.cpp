// fenedit diff and apply --dry-run --diff over real save files: the lines for each kind of
// difference, every source of the other party, the statuses, and the patch that copies a party.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "character/backup.h"
#include "support/command_run.h"
#include "support/record_oracle.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace layout = test::record;
using test::Bytes;
using test::Ran;
using Json = nlohmann::ordered_json;

using Changes = std::map<std::size_t, std::uint8_t>;

// Takes the bytes by value, so the caller's copy stays as it was and can serve as the base for the
// next case. The offsets are used without a bounds check and must lie inside the save.
Bytes changed(Bytes bytes, const Changes& changes) {
    for (const auto& [at, value] : changes) bytes[at] = value;
    return bytes;
}

// Gives the tests a save A with known values in the fields they compare, over a patterned
// background. Only A is written here; a test that needs B writes it itself. The bytes in `before`
// are what A held at the start, so comparing A with them shows whether a command wrote to it.
class Diff : public testing::Test {
  protected:
    void SetUp() override {
        before = test::patterned_save();
        // The index k counts from 0, but the printed paths count members from 1. Member 3 is k = 2
        // and so has the age 22, which the patch cases below rely on.
        for (int k = 0; k < 4; ++k) {
            test::put_field(before, layout::at(k, layout::nickname), "Nick", 9);
            before[layout::at(k, layout::sex)] = 0;
            before[layout::at(k, layout::age)] = static_cast<std::uint8_t>(20 + k);
            for (std::size_t j = 0; j < 19; ++j) before[layout::at(k, layout::skills) + j] = 10;
        }
        test::write_file(a, before);
    }
    void TearDown() override { test::restore_save_file_calls(); }

    test::TempDir dir;
    test::OwnBackups backups;
    // Both paths are built from `dir`, so `dir` must stay declared above them: members are
    // initialised in the order of their declaration.
    fs::path a = dir.path / "A.SAV", b = dir.path / "B.SAV";
    Bytes before;
};

// stealth is the 16th skill, strength the 2nd attribute.
std::size_t stealth(int k) {
    // The 16th skill lies 15 bytes past the first, at one byte a skill. The argument counts from
    // 0, so stealth(1) is what the output calls members.2.skills.stealth.
    return layout::at(k, layout::skills) + 15;
}

// Each case makes B from A's bytes with a few changes and compares the whole output, so an extra
// line fails as much as a missing one. The status is 0 when nothing differs and 1 when something
// does. Values are printed as the dump's JSON would have them: names in quotes, and a number for a
// sex that has no name.
TEST_F(Diff, OneLinePerFieldThatDiffersInTheDumpsOrder) {
    struct Case {
        const char* what;
        Changes other;
        std::string nickname;  // of member 1 in OTHER, as CP437 bytes; empty: as in FILE
        int status;
        std::string out;
    };
    for (const Case& c : {
             Case{"the same", {}, "", 0, ""},
             Case{"one field", {{stealth(1), 50}}, "", 1, "members.2.skills.stealth: 10 -> 50\n"},
             Case{"fields of two members",
                  {{stealth(3), 0}, {layout::at(0, layout::age), 33}},
                  "",
                  1,
                  "members.1.age: 20 -> 33\nmembers.4.skills.stealth: 10 -> 0\n"},
             Case{"a sex, by its name",
                  {{layout::at(2, layout::sex), 1}},
                  "",
                  1,
                  "members.3.sex: \"male\" -> \"female\"\n"},
             Case{"a sex the sheet has no name for",
                  {{layout::at(2, layout::sex), 7}},
                  "",
                  1,
                  "members.3.sex: \"male\" -> 7\n"},
             Case{"a name with letters past ASCII",
                  {},
                  "\x8F"
                  "ke \x94",
                  1,
                  "members.1.nickname: \"Nick\" -> \"Åke ö\"\n"},
             Case{"a name with a quote",
                  {},
                  "a\"b",
                  1,
                  "members.1.nickname: \"Nick\" -> \"a\\\"b\"\n"},
         }) {
        SCOPED_TRACE(c.what);
        Bytes other = changed(before, c.other);
        // The name goes into member 1's field of nine bytes, after the byte changes. It is given
        // in CP437, where 0x8F is Å and 0x94 is ö, and has to come out as the text "Åke ö".
        if (!c.nickname.empty())
            test::put_field(other, layout::at(0, layout::nickname), c.nickname, 9);
        test::write_file(b, other);
        const Ran ran = test::run_command({"diff", a.string(), b.string()});
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_EQ(ran.out, c.out);
        // A difference is a result and not a failure, so the error stream stays empty even when
        // the status is 1.
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(test::read_file(a), before);
        EXPECT_EQ(test::read_file(b), other);
    }
}

// With "-" the other party is read from standard input. A patch is compared as the party it would
// make of A: the age 40 for member 3 gives 22 -> 40, while the age 22 is what A already holds and
// gives status 0. Input that cannot be used ends with status 3 and prints no difference lines.
TEST_F(Diff, StandardInputHoldsADumpOrAPatch) {
    test::write_file(b, changed(before, {{stealth(1), 50}}));
    // The dump is taken from B, so feeding it in must give the same line as naming B itself would.
    const std::string dump_of_b = test::run_command({"dump", b.string()}).out;
    struct Case {
        const char* what;
        std::string input;
        int status;
        std::string out, said;
    };
    for (const Case& c : {
             Case{"a dump of another file", dump_of_b, 1, "members.2.skills.stealth: 10 -> 50\n",
                  ""},
             Case{"a patch", R"({"members":{"3":{"age":40}}})", 1, "members.3.age: 22 -> 40\n", ""},
             Case{"a patch of what it holds", R"({"members":{"3":{"age":22}}})", 0, "", ""},
             Case{"the empty patch", "{}", 0, "", ""},
             Case{"a patch refused", R"({"members":{"3":{"age":400}}})", 3, "",
                  "standard input: members.3.age: 400 is out of range"},
             Case{"a key twice", R"({"members":{"3":{"age":4,"age":5}}})", 3, "", "standard input"},
             Case{"no JSON", "no", 3, "", "standard input"},
         }) {
        SCOPED_TRACE(c.what);
        const Ran ran = test::run_command({"diff", a.string(), "-"}, c.input);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_EQ(ran.out, c.out);
        // An empty `said` is found at position 0 of any text, so the cases without a message pass
        // here whatever the error stream holds.
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        EXPECT_EQ(test::read_file(a), before);
    }
}

TEST_F(Diff, WithoutOtherTheNewestBackupOfTheFile) {
    // Nothing has changed A yet, so there is no copy to compare with, and the command ends with
    // status 3.
    const Ran none = test::run_command({"diff", a.string()});
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.err.find("There is no backup of it"), std::string::npos) << none.err;

    // Each set copies the file before it writes. The first copy therefore has the age 21 and
    // stealth 10, the second the age 40 and stealth 10, and the file ends with 40 and 60.
    ASSERT_EQ(test::run_command({"set", a.string(), "2", "age=40"}).status, 0);
    character::forget_backups();  // a later run copies the file once more
    ASSERT_EQ(test::run_command({"set", a.string(), "2", "stealth=60"}).status, 0);
    ASSERT_EQ(character::backups_of(a.string()).copies.size(), 2u);
    // The newest copy is of the file after the first set.
    const Ran ran = test::run_command({"diff", a.string()});
    // The file stands on the left and the backup on the right, so the line reads 60 -> 10, the way
    // back to the older value. The age is 40 in both and gives no line.
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_EQ(ran.out, "members.2.skills.stealth: 60 -> 10\n");

    // A backup named is any file.
    const std::string oldest = character::backups_of(a.string()).copies.front().path;
    // The front of the list is the oldest copy, from before both sets, so both fields differ from
    // it.
    const Ran named = test::run_command({"diff", a.string(), oldest});
    EXPECT_EQ(named.status, 1) << named.err;
    EXPECT_EQ(named.out, "members.2.age: 40 -> 21\nmembers.2.skills.stealth: 60 -> 10\n");
}

// A round trip: the patch printed for A against B is fed to apply on A, after which A must equal B
// byte for byte. The strength is changed in both places where the save keeps it, since B would
// otherwise hold a pair of values that no single field in a patch could bring about.
TEST_F(Diff, TheJsonPatchCopiesTheOtherPartyThroughApply) {
    for (const Changes& other : {
             Changes{},
             Changes{{stealth(1), 50}},
             Changes{{layout::at(0, layout::age), 99},
                     {layout::at(3, layout::sex), 1},
                     {layout::at(2, layout::attributes) + 1, 3},
                     {layout::at(2, layout::attributes_copy) + 1, 3}},
         }) {
        SCOPED_TRACE(other.size());
        // The round before has turned A into its B, so A must be put back first.
        test::write_file(a, before);
        Bytes wanted = changed(before, other);
        // This name differs from A's in every round, so even the empty set of changes leaves
        // something to patch and the status 1 below holds for all of them. The byte 0x8E is Ä in
        // CP437.
        test::put_field(wanted, layout::at(1, layout::real_name),
                        "\x8E"
                        "rik",
                        23);
        test::write_file(b, wanted);
        const Ran patch = test::run_command({"diff", "--json", a.string(), b.string()});
        EXPECT_EQ(patch.status, 1) << patch.err;
        const Json parsed = Json::parse(patch.out);
        ASSERT_TRUE(parsed.contains("members")) << patch.out;
        EXPECT_FALSE(parsed.contains("file"));
        ASSERT_EQ(test::run_command({"apply", "--no-backup", a.string()}, patch.out).status, 0);
        // Every field the dump shows is the other's now; so the file's bytes where they are.
        EXPECT_EQ(test::run_command({"diff", a.string(), b.string()}).out, "");
        EXPECT_EQ(test::read_file(a), wanted);
        // Equal parties still give valid JSON, the empty object, which is also the patch that
        // changes nothing.
        const Ran equal = test::run_command({"diff", "--json", a.string(), b.string()});
        EXPECT_EQ(equal.status, 0);
        EXPECT_EQ(Json::parse(equal.out), Json::object());
    }
}

// The status here is that of apply and not of diff: a patch that would change something still ends
// with 0. In the first case member 1 already has the age 20, so only the stealth of member 2 is
// printed. An age of 100 ends with status 1 and no output, where diff answers a refused patch with
// 3.
TEST_F(Diff, ADryRunShowsWhatWouldChangeInPlaceOfTheDump) {
    struct Case {
        std::string patch;
        int status;
        std::string out;
    };
    for (const Case& c : {
             Case{R"({"members":{"2":{"skills":{"stealth":50}},"1":{"age":20}}})", 0,
                  "members.2.skills.stealth: 10 -> 50\n"},
             Case{R"({"members":{"1":{"sex":"Female"}}})", 0,
                  "members.1.sex: \"male\" -> \"female\"\n"},
             Case{"{}", 0, ""},
             Case{R"({"members":{"1":{"age":100}}})", 1, ""},
         }) {
        SCOPED_TRACE(c.patch);
        const Ran ran = test::run_command({"apply", "--dry-run", "--diff", a.string()}, c.patch);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(test::read_file(a), before);
    }
    // A dry run leaves no backup behind, as it writes nothing that would need one.
    EXPECT_TRUE(character::backup_made_of(a.string()).empty());
    // Without --dry-run the option --diff is wrong use, even with a patch that changes nothing.
    EXPECT_EQ(test::run_command({"apply", "--diff", a.string()}, "{}").status, 2);
}

// Wrong use covers no file at all, one file too many, and options that belong to other commands. A
// is there in each case that names it, so the status 2 comes from the arguments alone.
TEST_F(Diff, WrongUseIsTwoAndAFileThatCannotBeUsedThree) {
    test::write_file(b, before);
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"diff"},
             {"diff", a.string(), b.string(), b.string()},
             {"diff", "--member", "1", a.string(), b.string()},
             {"diff", "--dry-run", a.string(), b.string()},
         }) {
        const Ran ran = test::run_command(arguments);
        EXPECT_EQ(ran.status, 2) << arguments.size();
        EXPECT_NE(ran.err.find("Usage: fenedit diff"), std::string::npos) << ran.err;
    }
    // The arguments are right here and the file is what fails, hence 3 and a message that names
    // it.
    const Ran missing = test::run_command({"diff", a.string(), dir.inside("NONE.SAV")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("NONE.SAV: No such file."), std::string::npos) << missing.err;
}

}  // namespace
