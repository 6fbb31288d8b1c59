// The commands for scripts over real save files: what each prints, which bytes each changes
// (those of the named fields, no other), and the exit status of every way it can end.
#include "commands/commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "character/backup.h"
#include "character/save_file.h"
#include "commands/party_edit.h"
#include "support/command_run.h"
#include "support/field_names.h"
#include "support/record_oracle.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace layout = test::record;
using commands::CommandIo;
using test::attribute_names;
using test::Bytes;
using Json = nlohmann::ordered_json;

using test::Ran;
using test::skill_names;

// The input matters to apply, which takes its patch from there when no patch file is named. The
// other commands can leave it empty.
Ran run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return test::run_command(arguments, input);
}

// Byte changes: offset -> new value.
using Changes = std::map<std::size_t, std::uint8_t>;

// The bytes are taken by value, so a caller's `before` stays as it was and can serve again as the
// starting point. Offsets are not checked and must lie inside the save.
Bytes changed(Bytes bytes, const Changes& changes) {
    for (const auto& [at, value] : changes) bytes[at] = value;
    return bytes;
}

// Member 2 (the second, file record 1) is where most cases write.
constexpr int second = 1;
// Members count from 0 here but from 1 on the command line, so skill(3, 15) is the byte that "4
// stealth" names. The index j follows the order of skill_names.
std::size_t skill(int member, std::size_t j) {
    return layout::at(member, layout::skills) + j;
}
std::size_t attribute(int member, std::size_t j) {
    return layout::at(member, layout::attributes) + j;
}
// Attributes are held in two blocks of the record. A test that expects a changed attribute has to
// list this offset as well as the one from attribute().
std::size_t attribute_copy(int member, std::size_t j) {
    return layout::at(member, layout::attributes_copy) + j;
}

// Each test starts from a fresh save whose bytes are kept in `before`. Expectations are written as
// `before` plus a few changes and compared with the whole file, so a stray write anywhere in it is
// caught, not only one in the field under test.
class Commands : public testing::Test {
  protected:
    void SetUp() override {
        // Names with NULs in them, one with a byte past its NUL that must stay.
        before = test::patterned_save();
        // The members differ in a known way: ages run from 20 to 23, and sex alternates from 0.
        // Member 2 is therefore 21 and female, which many cases below rely on.
        for (int k = 0; k < 4; ++k) {
            test::put_field(before, layout::at(k, layout::nickname), "Nick", 9);
            // Byte 0x8F is Å in code page 437, so the stored name has 11 bytes while its UTF-8
            // form has 12.
            test::put_field(before, layout::at(k, layout::real_name),
                            "\x8F"
                            "ke Fenwood",
                            23);
            before[layout::at(k, layout::sex)] = static_cast<std::uint8_t>(k % 2);
            before[layout::at(k, layout::age)] = static_cast<std::uint8_t>(20 + k);
        }
        // The 11 bytes of the name fill offsets 0 to 10 and a NUL follows, so offset 20 is inside
        // the field but past the end of the text. Reading must not show this byte, and only a
        // changed name may clear it.
        before[layout::at(second, layout::real_name) + 20] = 'x';
        test::write_file(path, before);
    }
    // This runs even when an ASSERT has left the test early, so that a fault or limit set by one
    // test cannot reach the next.
    void TearDown() override {
        test::restore_save_file_calls();
        test::lift_seams();
    }
    Bytes now() const { return test::read_file(path); }

    // The order of these members matters: they are initialised from top to bottom, `path` is built
    // from `dir`, and `file` from `path`.
    test::TempDir dir;
    test::OwnBackups backups;
    fs::path path = dir.path / "PARTY.SAV";
    std::string file = path.string();
    Bytes before;
};

TEST_F(Commands, DumpShowsEveryFieldFromItsPlace) {
    const Ran ran = run({"dump", file});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Json dump = Json::parse(ran.out);
    EXPECT_EQ(dump["format"], "fenedit-party");
    EXPECT_EQ(dump["version"], 1);
    // The dump gives the file's name alone, without the folder it was read from.
    EXPECT_EQ(dump["file"], "PARTY.SAV");
    ASSERT_EQ(dump["members"].size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const Json& member = dump["members"][std::to_string(k + 1)];
        EXPECT_EQ(member["nickname"], "Nick");
        EXPECT_EQ(member["real_name"], "Åke Fenwood");
        EXPECT_EQ(member["age"], 20 + k);
        EXPECT_EQ(member["sex"], k % 2 ? "female" : "male");
        // The sizes are checked as well as the values, since looking up the known names one by one
        // would not notice an extra one.
        ASSERT_EQ(member["attributes"].size(), attribute_names.size());
        ASSERT_EQ(member["skills"].size(), skill_names.size());
        for (std::size_t j = 0; j < attribute_names.size(); ++j) {
            EXPECT_EQ(member["attributes"][attribute_names[j]], before[attribute(k, j)])
                << k << " " << attribute_names[j];
        }
        for (std::size_t j = 0; j < skill_names.size(); ++j) {
            EXPECT_EQ(member["skills"][skill_names[j]], before[skill(k, j)])
                << k << " " << skill_names[j];
        }
    }
    EXPECT_EQ(now(), before);
}

TEST_F(Commands, DumpOfOneMemberAndTheSchema) {
    const Json one = Json::parse(run({"dump", file, "--member", "3"}).out);
    ASSERT_EQ(one["members"].size(), 1u);
    EXPECT_EQ(one["members"]["3"]["age"], 22);
    // The option is accepted before or after the file, and with its value joined by "=" or as the
    // next argument.
    EXPECT_EQ(Json::parse(run({"dump", "--member=4", file}).out)["members"]["4"]["age"], 23);
    // A member that does not exist is a wrong value, exit 1, and not a usage error, exit 2.
    EXPECT_EQ(run({"dump", file, "--member", "5"}).status, 1);

    const Ran schema = run({"dump", "--schema"});
    ASSERT_EQ(schema.status, 0);
    const Json parsed = Json::parse(schema.out);
    const Json& member = parsed["properties"]["members"]["properties"]["2"]["properties"];
    // Every field of a dump is described, with the sheet's limits on the names.
    const Json dump = Json::parse(run({"dump", file}).out)["members"]["2"];
    // The walk goes from the dump to the schema, so a field added to the dump without a
    // description fails here. A description with no field behind it would go unnoticed.
    for (const auto& [name, value] : dump.items()) {
        ASSERT_TRUE(member.contains(name)) << name;
        if (value.is_object()) {
            for (const auto& [inner, _] : value.items()) {
                EXPECT_TRUE(member[name]["properties"].contains(inner)) << inner;
            }
        }
    }
    // These are the same limits that set enforces below, where 10 and 24 characters are refused.
    EXPECT_EQ(member["nickname"]["maxLength"], 9);
    EXPECT_EQ(member["real_name"]["maxLength"], 23);
}

// Only 0 and 1 have names. Any other byte is shown as its decimal number, so that a dump can carry
// it without loss.
TEST_F(Commands, SexIsNamedOrShownAsItsNumber) {
    for (auto [byte, shown] : {std::pair{0, "male"}, {1, "female"}, {2, "2"}, {255, "255"}}) {
        test::write_file(path, changed(before, {{layout::at(second, layout::sex), byte}}));
        EXPECT_EQ(run({"get", file, "2", "sex"}).out, std::string(shown) + "\n");
    }
}

TEST_F(Commands, SexIsTakenInAnyLetterCase) {
    const std::size_t sex = layout::at(second, layout::sex);
    for (auto [given, byte] : {std::pair{"male", 0}, {"Female", 1}, {"MALE", 0}, {"fEmAlE", 1}}) {
        SCOPED_TRACE(given);
        // The byte starts as 7, which is neither sex, so both "male" and "female" need a real
        // write. It is put back before apply gets its turn, or apply would find nothing left to
        // do.
        test::write_file(path, changed(before, {{sex, 7}}));
        EXPECT_EQ(run({"set", "--no-backup", file, "2", std::string("sex=") + given}).status, 0);
        EXPECT_EQ(now(), changed(before, {{sex, static_cast<std::uint8_t>(byte)}}));
        test::write_file(path, changed(before, {{sex, 7}}));
        EXPECT_EQ(run({"apply", "--no-backup", file},
                      std::string(R"({"members":{"2":{"sex":")") + given + "\"}}}")
                      .status,
                  0);
        EXPECT_EQ(now(), changed(before, {{sex, static_cast<std::uint8_t>(byte)}}));
    }
}

// A field may be named alone or with its group in front, as in "stealth" and "skills.woodwise".
// Both forms must reach the same record layout, so the expected numbers are taken from the raw
// bytes.
TEST_F(Commands, GetPrintsOneValue) {
    struct Case {
        std::string member, field, out;
    };
    for (const Case& c : {
             Case{"2", "age", "21\n"},
             Case{"1", "nickname", "Nick\n"},
             Case{"2", "real_name", "Åke Fenwood\n"},  // UTF-8, the byte past the NUL unseen
             Case{"4", "stealth", std::to_string(before[skill(3, 15)]) + "\n"},
             Case{"4", "skills.woodwise", std::to_string(before[skill(3, 18)]) + "\n"},
             Case{"3", "attributes.divine_favor", std::to_string(before[attribute(2, 6)]) + "\n"},
             Case{"1", "read_and_write", std::to_string(before[skill(0, 12)]) + "\n"},
         }) {
        const Ran ran = run({"get", file, c.member, c.field});
        EXPECT_EQ(ran.status, 0) << c.field << ran.err;
        EXPECT_EQ(ran.out, c.out) << c.field;
        EXPECT_EQ(ran.err, "") << c.field;
    }
    // The group has to be the right one: age exists, but not among the skills. Members count from
    // 1, so 0 is refused as well.
    EXPECT_EQ(run({"get", file, "2", "skills.age"}).status, 1);
    EXPECT_EQ(run({"get", file, "0", "age"}).status, 1);
    EXPECT_EQ(run({"get", file, "2", "luck"}).status, 1);
}

// Each row pairs the arguments with the exact bytes that may differ afterwards. An empty list of
// changes means that the value is already held and the file must stay as it is, to the last byte.
TEST_F(Commands, SetChangesOnlyTheNamedFieldsBytes) {
    // The nickname is a field of 9 bytes, and "ABCDEFGHI" fills it with no NUL at the end. "Ålf"
    // takes only 3 bytes once stored, so the fourth letter of "Nick" has to be cleared.
    const std::size_t nick = layout::at(second, layout::nickname);
    const std::size_t name = layout::at(second, layout::real_name);
    struct Case {
        std::vector<std::string> pairs;
        Changes changes;
    };
    for (const Case& c : {
             Case{{"stealth=50"}, {{skill(second, 15), 50}}},
             Case{{"skills.stealth=0"}, {{skill(second, 15), 0}}},
             Case{{"age=99"}, {{layout::at(second, layout::age), 99}}},
             Case{{"sex=male"}, {{layout::at(second, layout::sex), 0}}},
             Case{{"sex=female"}, {}},  // as it is: nothing written
             // The second block follows the first, at that attribute only.
             Case{{"strength=7"}, {{attribute(second, 1), 7}, {attribute_copy(second, 1), 7}}},
             Case{{"divine_favor=99", "woodwise=1"},
                  {{attribute(second, 6), 99},
                   {attribute_copy(second, 6), 99},
                   {skill(second, 18), 1}}},
             Case{{"nickname=Ålf"},
                  {{nick, 0x8F}, {nick + 1, 'l'}, {nick + 2, 'f'}, {nick + 3, 0}}},
             Case{{"nickname=ABCDEFGHI"},
                  {{nick, 'A'},
                   {nick + 1, 'B'},
                   {nick + 2, 'C'},
                   {nick + 3, 'D'},
                   {nick + 4, 'E'},
                   {nick + 5, 'F'},
                   {nick + 6, 'G'},
                   {nick + 7, 'H'},
                   {nick + 8, 'I'}}},
             Case{{"nickname="}, {{nick, 0}, {nick + 1, 0}, {nick + 2, 0}, {nick + 3, 0}}},
             // A changed name is written as the sheet writes it: NULs to the field's end.
             Case{{"real_name=B"},
                  {{name, 'B'},
                   {name + 1, 0},
                   {name + 2, 0},
                   {name + 3, 0},
                   {name + 4, 0},
                   {name + 5, 0},
                   {name + 6, 0},
                   {name + 7, 0},
                   {name + 8, 0},
                   {name + 9, 0},
                   {name + 10, 0},
                   {name + 20, 0}}},
             Case{{"real_name=Åke Fenwood"}, {}},  // unchanged: the byte past its NUL stays
         }) {
        SCOPED_TRACE(c.pairs[0]);
        // The save is put back for each row, as otherwise the changes of earlier rows would add up
        // and break the comparison.
        test::write_file(path, before);
        std::vector<std::string> arguments = {"set", "--no-backup", file, "2"};
        arguments.insert(arguments.end(), c.pairs.begin(), c.pairs.end());
        const Ran ran = run(arguments);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(now(), changed(before, c.changes));
    }
}

// Every attribute and skill of every member, by its name: its byte alone changes, and an
// attribute's copy in the second block with it.
TEST_F(Commands, EveryFieldOfEveryMemberIsSetAtItsPlace) {
    // The loop index is the record in the file, and the command is given one more than that. A
    // slip in a field's offset, or in the distance between records, shows up as a change at the
    // wrong byte.
    for (int k = 0; k < 4; ++k) {
        const std::string member = std::to_string(k + 1);
        for (std::size_t j = 0; j < attribute_names.size(); ++j) {
            test::write_file(path, before);
            ASSERT_EQ(run({"set", "--no-backup", file, member, attribute_names[j] + "=0"}).status,
                      0);
            EXPECT_EQ(now(), changed(before, {{attribute(k, j), 0}, {attribute_copy(k, j), 0}}))
                << member << " " << attribute_names[j];
        }
        for (std::size_t j = 0; j < skill_names.size(); ++j) {
            test::write_file(path, before);
            ASSERT_EQ(run({"set", "--no-backup", file, member, skill_names[j] + "=0"}).status, 0);
            // Skills have no second copy, so exactly one byte is expected here against two for an
            // attribute.
            EXPECT_EQ(now(), changed(before, {{skill(k, j), 0}}))
                << member << " " << skill_names[j];
        }
        test::write_file(path, before);
        // Two fields go into one command, which must write both. For members 2 and 4 the sex is
        // already 1, so there only the age moves.
        ASSERT_EQ(run({"set", "--no-backup", file, member, "age=0", "sex=female"}).status, 0);
        EXPECT_EQ(now(), changed(before, {{layout::at(k, layout::age), 0},
                                          {layout::at(k, layout::sex), 1}}))
            << member;
    }
}

// The exit status tells two kinds of mistake apart: 1 for a field, value or member that cannot be
// used, 2 for a command line with something missing. A number in another notation (1e1), an empty
// one and one of eleven digits are all refused as not being whole numbers, while 100 and -1 are
// read and then found out of range.
TEST_F(Commands, SetRefusesEveryBadValueAndWritesNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string said;
    };
    for (const Case& c : {
             Case{{"2", "age=100"}, 1, "age: 100 is out of range"},
             Case{{"2", "age=-1"}, 1, "age: -1 is out of range"},
             Case{{"2", "age=1e1"}, 1, "age: must be a whole number"},
             Case{{"2", "age="}, 1, "age: must be a whole number"},
             Case{{"2", "age=12345678901"}, 1, "age: must be a whole number"},
             Case{{"2", "sex=2"}, 1, "sex: must be \"male\" or \"female\""},
             Case{{"2", "sex=females"}, 1, "sex: must be"},
             Case{{"2", "nickname=ABCDEFGHIJ"}, 1, "nickname: is longer than 9"},
             Case{{"2", "real_name=ABCDEFGHIJKLMNOPQRSTUVWX"}, 1, "real_name: is longer than 23"},
             Case{{"2", "nickname=€uro"}, 1, "code page 437 lacks"},
             Case{{"2", "nickname=a\tb"}, 1, "control character"},
             Case{{"2", "nickname=\xff"}, 1, "not UTF-8"},
             Case{{"2", "luck=5"}, 1, "luck: no such field"},
             Case{{"2", "stealth"}, 1, "not FIELD=VALUE"},
             // One bad pair, and the good one is not written either.
             Case{{"2", "stealth=50", "age=500"}, 1, "500 is out of range"},
             // Which of two values was meant cannot be told, by either name of the field.
             Case{{"2", "age=30", "age=31"}, 1, "age: given twice"},
             Case{{"2", "age=30", "age=30"}, 1, "age: given twice"},
             Case{{"2", "stealth=5", "skills.stealth=6"}, 1, "skills.stealth: given twice"},
             Case{{"5", "age=1"}, 1, "no member '5'"},
             Case{{"0", "age=1"}, 1, "no member '0'"},
             Case{{"2"}, 2, "missing operand"},
         }) {
        SCOPED_TRACE(c.arguments.back());
        // No --no-backup is given here, on purpose: the check after the loop can then show that a
        // refused command does not get as far as making a backup.
        std::vector<std::string> arguments = {"set", file};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Ran ran = run(arguments);
        EXPECT_EQ(ran.status, c.status);
        // The expected text is only a part of the message, so the wording around it may change
        // without breaking the row.
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        EXPECT_EQ(now(), before);
    }
    EXPECT_TRUE(character::backup_made_of(file).empty());
}

// The order of the steps matters. With 150 in the file, setting 150 is accepted because nothing
// changes, and 151 is refused. Once 99 has been written, 150 is a new value like any other out of
// range and is refused too.
TEST_F(Commands, AValueAboveTheSheetsRangeMayStayButNotMove) {
    const std::size_t age = layout::at(second, layout::age);
    test::write_file(path, changed(before, {{age, 150}}));
    EXPECT_EQ(run({"set", file, "2", "age=150"}).status, 0);
    EXPECT_EQ(run({"set", file, "2", "age=151"}).status, 1);
    EXPECT_EQ(run({"set", file, "2", "age=99"}).status, 0);
    EXPECT_EQ(now(), changed(before, {{age, 99}}));
    EXPECT_EQ(run({"set", file, "2", "age=150"}).status, 1);
}

// The patch has the nesting of a dump, and any part may be left out. Unlike set, apply does not
// accept a skill named directly under the member. A null, which means removal in a JSON merge
// patch, is refused, as a save has fixed fields. The "file" entry may name another save, while
// "format" and "version" have to match if they are given.
TEST_F(Commands, ApplyTakesAMergePatchInTheDumpsShape) {
    struct Case {
        std::string patch;
        int status;
        Changes changes;
        std::string said;
    };
    for (const Case& c : {
             Case{R"({"members":{"2":{"skills":{"stealth":50}}}})",
                  0,
                  {{skill(second, 15), 50}},
                  ""},
             Case{
                 R"({"members":{"1":{"age":5},"4":{"attributes":{"agility":9}}}})",
                 0,
                 {{layout::at(0, layout::age), 5}, {attribute(3, 2), 9}, {attribute_copy(3, 2), 9}},
                 ""},
             Case{R"({"format":"fenedit-party","version":1,"file":"OTHER.SAV","members":{}})",
                  0,
                  {},
                  ""},
             Case{R"({"members":{"2":{"sex":"male"}}})",
                  0,
                  {{layout::at(second, layout::sex), 0}},
                  ""},
             Case{R"({"members":{"5":{"age":5}}})", 1, {}, "members.5: no such member"},
             Case{R"({"members":{"2":{"luck":5}}})", 1, {}, "members.2.luck: no such field"},
             Case{R"({"members":{"2":{"skills":{"luck":5}}}})",
                  1,
                  {},
                  "members.2.skills.luck: no such"},
             Case{
                 R"({"members":{"2":{"skills":5}}})", 1, {}, "members.2.skills: must be an object"},
             Case{R"({"members":{"2":{"age":null}}})", 1, {}, "members.2.age: cannot be removed"},
             Case{R"({"members":{"2":null}})", 1, {}, "members.2: cannot be removed"},
             Case{R"({"members":{"2":{"age":5.5}}})", 1, {}, "members.2.age: must be a whole"},
             Case{R"({"members":{"2":{"age":"5"}}})", 1, {}, "members.2.age: must be a whole"},
             Case{R"({"members":{"2":{"age":100}}})", 1, {}, "members.2.age: 100 is out of range"},
             Case{R"({"members":{"2":{"nickname":7}}})", 1, {}, "must be a text"},
             Case{
                 R"({"members":{"2":{"age":5,"stealth":1}}})", 1, {}, "members.2.stealth: no such"},
             Case{R"({"version":2})", 1, {}, "version: must be 1"},
             Case{R"({"format":"other"})", 1, {}, "format: must be"},
             Case{R"([1,2])", 1, {}, "must be a JSON object"},
             Case{"{\n  \"members\": {\n    \"2\": {,\n", 1, {}, "line 3, column"},
             Case{"", 1, {}, "line 1, column 1"},
         }) {
        SCOPED_TRACE(c.patch);
        test::write_file(path, before);
        const Ran ran = run({"apply", "--no-backup", file}, c.patch);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        if (c.status == 0) {
            EXPECT_EQ(ran.err, "") << "a success says nothing on standard error";
        } else {
            EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        }
        // The refused rows list no changes, so for them this line checks that a bad patch leaves
        // the file alone.
        EXPECT_EQ(now(), changed(before, c.changes));
    }
}

TEST_F(Commands, ADumpAppliedBackChangesNoByte) {
    // Control glyphs in the names, a sex of 7 and values above 99: all as read.
    Bytes odd = before;
    // These values could not be newly entered, since set refuses control characters, other sexes
    // and numbers above 99. They have to pass all the same when they equal what the file holds, or
    // a dump of such a save could not be applied to it.
    test::put_field(odd, layout::at(2, layout::nickname), "\x01\x7f\xdb", 9);
    odd[layout::at(2, layout::sex)] = 7;
    odd[skill(2, 3)] = 250;
    test::write_file(path, odd);
    const Ran dump = run({"dump", file});
    // Apply runs without --no-backup, so the missing backup below is a sign that nothing was
    // written at all, and not that the same bytes were written again.
    const Ran ran = run({"apply", file}, dump.out);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(now(), odd);
    EXPECT_TRUE(character::backup_made_of(file).empty()) << "nothing written, no backup";
}

TEST_F(Commands, DryRunPrintsTheDumpAsItWouldBe) {
    const Ran ran = run({"apply", "--dry-run", file}, R"({"members":{"3":{"age":42}}})");
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    // The expected output is made from a real dump with one value replaced, so the dry run must
    // agree with dump in everything else too.
    Json expected = Json::parse(run({"dump", file}).out);
    expected["members"]["3"]["age"] = 42;
    EXPECT_EQ(Json::parse(ran.out), expected);
    EXPECT_EQ(now(), before);
}

// A dry run makes no call that writes: the same calls as a dump, and no backup.
TEST_F(Commands, ADryRunCallsNothingThatWrites) {
    // Calls are numbered from 1, so a fault at call 0 never strikes. What is wanted here is only
    // the record of calls that comes with it.
    test::inject_save_fault(0, test::SaveFault::io_error);
    ASSERT_EQ(run({"dump", file}).status, 0);
    const std::vector<std::string> dump_calls = test::save_calls_named();
    // Only read, so the file is opened only to read.
    EXPECT_NE(std::find(dump_calls.begin(), dump_calls.end(), "open_to_look"), dump_calls.end());
    EXPECT_EQ(std::find(dump_calls.begin(), dump_calls.end(), "open"), dump_calls.end());
    // The record has to begin again here, or the dump's calls would still be in it and the two
    // lists could not be equal. The dump's list was copied before this for the same reason.
    test::inject_save_fault(0, test::SaveFault::io_error);
    const Ran ran = run({"apply", "--dry-run", file}, R"({"members":{"3":{"age":42}}})");
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<std::string> calls = test::save_calls_named();
    EXPECT_EQ(calls, dump_calls);
    // Equal lists alone would not be enough if dump itself came to write something, so each
    // writing call is also looked for by name.
    for (const char* writing :
         {"write", "resize", "sync", "create", "rename", "remove", "make_folder", "sync_folder"}) {
        EXPECT_EQ(std::find(calls.begin(), calls.end(), writing), calls.end()) << writing;
    }
    EXPECT_TRUE(character::backup_made_of(file).empty());
    // Even the folder for the backups must not appear, as making it would already be a change on
    // the disk.
    EXPECT_FALSE(fs::exists(character::backup_folder_of(file)));
    EXPECT_EQ(now(), before);
}

TEST_F(Commands, ApplyReadsAPatchFile) {
    dir.make_file("patch.json", R"({"members":{"1":{"skills":{"riding":3}}}})");
    EXPECT_EQ(run({"apply", "--no-backup", file, dir.inside("patch.json")}).status, 0);
    EXPECT_EQ(now(), changed(before, {{skill(0, 17), 3}}));
    // A patch file that is missing gives exit 1. Exit 3 is kept for a save that cannot be used.
    EXPECT_EQ(run({"apply", file, dir.inside("none.json")}).status, 1);
}

// Seven ways of reaching the bad file are tried for each kind, with diff given it on either side.
// All must end alike, with nothing on standard output and the file's name in the message, so that
// a script can rely on the status.
TEST_F(Commands, AFileThatCannotBeUsedIsExitThreeAndLeftAlone) {
    using test::Unusable;
    for (Unusable kind : {Unusable::missing, Unusable::directory,
#ifndef _WIN32  // FIFOs as save files are POSIX's
                          Unusable::fifo,
#endif
                          Unusable::too_short}) {
        const fs::path bad = test::make_unusable(kind, dir);
        // The state is taken before the first command and compared after each one, because a
        // missing file or a directory has no bytes that could be compared.
        const test::PathState state = test::state_of(bad);
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {"dump", bad.string()},
                 {"get", bad.string(), "1", "age"},
                 {"diff", bad.string(), file},
                 {"diff", file, bad.string()},
                 {"set", bad.string(), "1", "age=5"},
                 {"apply", bad.string()},
                 {"restore", bad.string()},
             }) {
            SCOPED_TRACE(arguments[0] + " " + bad.string());
            // Only apply reads this patch. It is a valid one, so the failure can only come from
            // the save.
            const Ran ran = run(arguments, R"({"members":{"1":{"age":5}}})");
            EXPECT_EQ(ran.status, 3) << ran.err;
            EXPECT_TRUE(ran.out.empty());
            EXPECT_NE(ran.err.find(bad.filename().string()), std::string::npos) << ran.err;
            if (kind == Unusable::missing) {
                EXPECT_NE(ran.err.find("No such file."), std::string::npos) << ran.err;
            }
            EXPECT_EQ(test::state_of(bad), state);
        }
        // Whatever was set up to make this kind unusable is undone before the next kind is tried.
        test::lift_seams();
    }
}

// Held by another program: when the file cannot even be read it is no usable save (3); when it
// can be read but not opened to be written, the write failed (4).
TEST_F(Commands, AFileInUseByAnotherProgramIsSaidToBe) {
    // With no open allowed, the command fails at its read and ends with 3. With one allowed, the
    // read succeeds and the opening for the write fails, which ends with 4.
    struct Case {
        int opens_allowed;
        std::vector<std::string> arguments;
        int status;
    };
    for (const auto& [opens_allowed, arguments, status] : {
             Case{0, {"set", file, "1", "age=5"}, 3},
             Case{1, {"set", file, "1", "age=5"}, 4},
             Case{1, {"apply", file}, 4},
         }) {
        SCOPED_TRACE(arguments[0] + " after " + std::to_string(opens_allowed) + " opens");
        test::limit_save_file_opens(opens_allowed, EBUSY);
        const Ran ran = run(arguments, R"({"members":{"1":{"age":5}}})");
        test::restore_save_file_calls();
        EXPECT_EQ(ran.status, status) << ran.err;
        EXPECT_NE(ran.err.find(file + ": " + (status == 4 ? "Not written: " : "") +
                               "It is in use by another program."),
                  std::string::npos)
            << ran.err;
        EXPECT_EQ(now(), before);
    }
}

#ifndef _WIN32  // file modes and other users are POSIX's; the wine test has Windows' read-only
// The commands as they end on a save that may be read but not written: those that only read
// work, those that write say why with exit 4 and leave it alone.
struct ReadOnlyCase {
    std::vector<std::string> arguments;  // FILE stands for the read-only save
    int status;
};
// Two tests share this table, one changing the file's mode and one running as another user, so
// both must end the same way. Writing the value already held and restoring without naming a backup
// are refused as well: the command needs a file it may write, whether or not a byte would change.
const ReadOnlyCase read_only_cases[] = {
    {{"dump", "FILE"}, 0},
    {{"dump", "--member", "2", "FILE"}, 0},
    {{"get", "FILE", "2", "age"}, 0},
    {{"diff", "FILE", "FILE"}, 0},
    {{"apply", "--dry-run", "FILE"}, 0},
    {{"set", "FILE", "2", "age=30"}, 4},
    {{"set", "--no-backup", "FILE", "2", "age=21"}, 4},  // the value it holds
    {{"apply", "FILE"}, 4},
    {{"restore", "FILE"}, 4},
};

// Only an argument that is exactly "FILE" is replaced. The list is a copy, so the shared table
// keeps its marker for the next test.
std::vector<std::string> with_file(std::vector<std::string> arguments, const std::string& file) {
    for (std::string& argument : arguments) {
        if (argument == "FILE") argument = file;
    }
    return arguments;
}

void expect_read_only_run(const ReadOnlyCase& c, const Ran& ran) {
    EXPECT_EQ(ran.status, c.status) << ran.err;
    if (c.status == 0) {
        // A diff of a file with itself has nothing to say, so it alone may succeed with empty
        // output.
        EXPECT_FALSE(ran.out.empty() && c.arguments[0] != "diff");
        EXPECT_EQ(ran.err, "");
    } else {
        EXPECT_TRUE(ran.out.empty());
        EXPECT_NE(ran.err.find("LOCKED.SAV: Not written: The file may not be changed."),
                  std::string::npos)
            << ran.err;
    }
}

TEST_F(Commands, AReadOnlySaveIsReadButNeverWritten) {
    const fs::path locked = dir.path / "LOCKED.SAV";
    test::write_file(locked, before);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::geteuid() == 0) test::limit_save_file_opens(0, EACCES);  // root may write past a mode
    const Bytes held = before;
    for (const ReadOnlyCase& c : read_only_cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        expect_read_only_run(
            c, run(with_file(c.arguments, locked.string()), R"({"members":{"2":{"age":30}}})"));
        // The check follows each command, not the whole loop, so a failure names the command that
        // wrote.
        EXPECT_EQ(test::read_file(locked), held);
    }
    EXPECT_EQ(run({"get", locked.string(), "2", "age"}).out,
              std::to_string(held[layout::at(second, layout::age)]) + "\n");
}

// The same as a user who is not the file's owner, with no seam: root drops to nobody in a
// child, as the file is nobody's with mode 444.
TEST_F(Commands, AnotherUsersReadOnlySaveIsReadButNeverWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    // The number is used directly, so the test needs no account of that name on the system.
    constexpr uid_t nobody = 65534;
    const fs::path locked = dir.path / "LOCKED.SAV";
    test::write_file(locked, before);
    ASSERT_EQ(::chown(locked.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);  // nobody may reach it, and make nothing
    for (const ReadOnlyCase& c : read_only_cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        // The change of user takes place in a child process, because the test itself has to stay
        // root for its own files and for the tests that follow.
        const Ran ran = test::run_command_as(nobody, with_file(c.arguments, locked.string()),
                                             R"({"members":{"2":{"age":30}}})");
        expect_read_only_run(c, ran);
        EXPECT_EQ(test::read_file(locked), before);
    }
}
#endif

// The link lies in the save's folder but its target lies in another, so writing through it would
// change a file elsewhere. It is refused as an unusable save, with exit 3.
TEST_F(Commands, ALinkOutOfTheFolderIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "wine makes no symbolic links";
#endif
    // The second folder must live as long as the test, since the real save is read from it again
    // at the end.
    test::TempDir elsewhere;
    test::write_file(elsewhere.path / "REAL.SAV", before);
    fs::create_symlink(elsewhere.path / "REAL.SAV", dir.path / "LINK.SAV");
    const Ran ran = run({"set", dir.inside("LINK.SAV"), "1", "age=5"});
    EXPECT_EQ(ran.status, 3);
    EXPECT_NE(ran.err.find("links out of this folder"), std::string::npos) << ran.err;
    EXPECT_EQ(test::read_file(elsewhere.path / "REAL.SAV"), before);
}

// These are mistakes in the shape of the command line: operands missing or too many, an unknown
// option, an option without its value, or a value where none is taken. "--dry-run" counts as
// unknown for dump although apply has it.
TEST_F(Commands, UsageErrorsAreExitTwo) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"dump"},
             {"dump", file, file},
             {"dump", "--schema", file},
             {"dump", file, "--member"},
             {"dump", file, "--dry-run"},
             {"get", file, "1"},
             {"get", file, "1", "age", "sex"},
             {"set", file},
             {"set", "--frobnicate", file, "1", "age=1"},
             {"apply"},
             {"apply", file, "a", "b"},
             {"apply", "--no-backup=yes", file},
             {"backups"},
             {"restore", file, "a", "b"},
         }) {
        const Ran ran = run(arguments);
        EXPECT_EQ(ran.status, 2) << arguments.size();
        EXPECT_NE(ran.err.find("Usage: fenedit " + arguments[0]), std::string::npos) << ran.err;
    }
    // One comparison after the loop is enough, as none of the commands above may have touched the
    // save.
    EXPECT_EQ(now(), before);
}

// A short form works when it fits just one option of that command. "--d" fits two of apply's and
// is ambiguous, fits none of dump's and is unrecognized, while "--dr" is enough for --dry-run.
// Messages about a shortened option give its full name. After "--" the text "--j" is a file name,
// so it fails as a missing file.
TEST_F(Commands, EveryCommandsLongOptionsMayBeShortened) {
    struct Case {
        std::vector<std::string> arguments;  // FILE stands for the save
        std::string input;
        int status;
        std::string said;  // in the output or on standard error
    };
    const std::string patch = R"({"members":{"2":{"age":40}}})";
    // A backup of its own: Windows replaces no file that this run holds open to copy from.
    const std::string copy = dir.inside("COPY");
    // The copy holds the same bytes as the save, so the restore in the table succeeds and still
    // leaves the file equal to `before`.
    test::write_file(copy, before);
    for (const Case& c : {
             Case{{"dump", "--mem", "3", "FILE"}, "", 0, "\"3\": {"},
             Case{{"dump", "--m=3", "FILE"}, "", 0, "\"3\": {"},
             Case{{"dump", "--s"}, "", 0, "$schema"},
             Case{{"dump", "--d", "FILE"}, "", 2, "unrecognized option '--d'"},
             Case{{"apply", "--dry", "FILE"}, patch, 0, "\"age\": 40"},
             Case{{"apply", "--dr", "--di", "FILE"}, patch, 0, "members.2.age: 21 -> 40"},
             Case{{"apply", "--d", "FILE"},
                  patch,
                  2,
                  "option '--d' is ambiguous; possibilities: '--dry-run' '--diff'"},
             Case{{"apply", "--n", "--dry-r", "FILE"}, patch, 0, "\"age\": 40"},
             Case{{"apply", "--dry-run=x", "FILE"}, patch, 2, "doesn't allow an argument"},
             Case{{"apply", "--dr=x", "FILE"}, patch, 2, "'--dry-run' doesn't allow an argument"},
             Case{{"set", "--no-", "FILE", "2", "age=21"}, "", 0, ""},
             Case{{"set", "--no-backupp", "FILE", "2", "age=21"}, "", 2, "unrecognized option"},
             Case{{"restore", "--no", "FILE", "COPY"}, "", 0, ""},
             Case{{"diff", "--j", "FILE", "FILE"}, "", 0, "{}"},
             Case{{"diff", "--json", "--", "--j"}, "", 3, "--j: No such file."},
         }) {
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments) {
            if (argument == "FILE") argument = file;
            if (argument == "COPY") argument = copy;
        }
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const Ran ran = run(arguments, c.input);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        // Output and errors are searched together, since the rows cover successes and failures
        // alike. An empty text is found in any output, so those rows check the status alone.
        EXPECT_NE((ran.out + ran.err).find(c.said), std::string::npos) << ran.out << ran.err;
        EXPECT_EQ(now(), before);
    }
    // Several rows run without --no-backup, but they only read, print or fail, so none of them may
    // have made a backup.
    EXPECT_TRUE(character::backup_made_of(file).empty());
}

// What another program does to the file, which held `bytes`, between a command's read and its
// write.
struct OtherProgram {
    const char* what;
    void (*change)(const fs::path& path, const Bytes& bytes);
};
const OtherProgram other_programs[] = {
    {"a byte of the party",
     [](const fs::path& p, const Bytes& b) {
         // The byte belongs to member 4, whom the commands do not touch. A change anywhere in the
         // file has to stop the write, not just one in the field to be written.
         test::write_file(p, changed(b, {{skill(3, 0), 1}}));
     }},
    {"another file put in its place",
     [](const fs::path& p, const Bytes& b) {
         // The new file has the same bytes as the old one, so comparing contents would not reveal
         // it. The command has to notice that the path now leads to another file.
         test::write_file(p.string() + ".new", b);
         fs::rename(p.string() + ".new", p);
     }},
    {"removed", [](const fs::path& p, const Bytes&) { fs::remove(p); }},
};

// The steps of a command are called one at a time here: the read, then the other program's change,
// then the write. This puts the change at a fixed point without any timing.
TEST_F(Commands, AFileChangedWhileTheCommandRanIsExitFive) {
    for (const OtherProgram& c : other_programs) {
        SCOPED_TRACE(c.what);
        test::write_file(path, before);
        const character::PartyRead read = character::read_party(file, true);
        ASSERT_EQ(read.failure, character::SaveFailure::none);
        c.change(path, before);
        // The state is taken after the other program's change, because that is what must survive.
        // In the last case this means that the file stays removed and is not made again.
        const test::PathState state = test::state_of(path);
        commands::Party party = commands::party_of(read.bytes);
        // One field of member 2 is altered so that there is something to write. A party equal to
        // the one read would not put the check to the test.
        party[1].fields[0] = 1;
        CommandIo io;
        EXPECT_EQ(commands::write_changes(file, read, party, io), 5) << io.err;
        EXPECT_NE(io.err.find("changed by another program"), std::string::npos) << io.err;
        EXPECT_EQ(test::state_of(path), state);
    }
}

// The same race through the whole command: the other program writes just after the command has
// read the file and closed it again, whichever way the command writes.
TEST_F(Commands, AFileChangedAfterTheCommandReadItIsExitFiveThroughTheCommand) {
    for (const OtherProgram& c : other_programs) {
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {"set", "--no-backup", file, "2", "age=1"},
                 {"set", file, "2", "age=1"},
                 {"apply", "--no-backup", file},
                 {"apply", file},
             }) {
            SCOPED_TRACE(std::string(c.what) + ": " + arguments[0] + " " + arguments[1]);
            test::write_file(path, before);
            // The record of earlier backups is cleared so that each run starts like the first one
            // and goes through the making of its own backup.
            character::forget_backups();
            test::PathState left;
            // Between the read and the write's opening (Windows lets no one write a file that
            // is held open to read).
            test::before_save_call("open", 2, [&] {
                // The action runs just before the second "open", the first being the command's
                // read. The state is noted at that same moment, so whatever the command does
                // afterwards shows as a difference.
                c.change(path, before);
                left = test::state_of(path);
            });
            const Ran ran = run(arguments, R"({"members":{"2":{"age":1}}})");
            // A count of zero proves that the action took place. If the command came to open the
            // file fewer times, the race would never happen and this line would say so.
            EXPECT_EQ(test::save_actions_waiting(), 0);
            test::restore_save_file_calls();
            EXPECT_EQ(ran.status, 5) << ran.err;
            EXPECT_NE(ran.err.find("changed by another program"), std::string::npos) << ran.err;
            EXPECT_TRUE(ran.out.empty()) << ran.out;
            EXPECT_EQ(test::state_of(path), left) << "nothing written";
        }
    }
}

// Whichever call fails, the command says done only when all of it is in the file; otherwise the
// file holds the old bytes, or the message says it may be damaged and names the backup.
TEST_F(Commands, AFaultAtAnyCallIsNeverTold) {
    // The patch touches two members and three bytes, one of them an attribute's second copy, so a
    // write that stops halfway differs from both the old bytes and the wanted ones.
    const Bytes wanted =
        changed(before, {{skill(second, 15), 50}, {attribute(0, 0), 1}, {attribute_copy(0, 0), 1}});
    const std::string patch =
        R"({"members":{"2":{"skills":{"stealth":50}},"1":{"attributes":{"endurance":1}}}})";
    // A fault at call 0 strikes nothing. This first run only counts the calls that a complete
    // apply with its backup makes, which sets the range for the loop below.
    test::inject_save_fault(0, test::SaveFault::io_error);
    ASSERT_EQ(run({"apply", file}, patch).status, 0);
    const int calls = test::save_calls_made();
    ASSERT_GT(calls, 4);
    int struck = 0;
    for (const std::string command : {"set", "apply"}) {
        for (test::SaveFault fault :
             {test::SaveFault::no_space, test::SaveFault::io_error, test::SaveFault::interrupted,
              test::SaveFault::short_transfer}) {
            // Each run moves the fault one call further. The two extra positions lie beyond the
            // last call of the counted run, where a run without any fault must succeed as well.
            for (int nth = 1; nth <= calls + 2; ++nth) {
                SCOPED_TRACE(command + " fault " + std::to_string(static_cast<int>(fault)) +
                             " at call " + std::to_string(nth));
                test::write_file(path, before);
                // Without this, later runs might make fewer calls than the counted one, as the
                // backup would already be known, and the fault would strike at a different step.
                character::forget_backups();
                test::inject_save_fault(nth, fault);
                const Ran ran = command == "set" ? run({"set", file, "2", "stealth=50"})
                                                 : run({"apply", file}, patch);
                // The count is read before the calls are restored, while it still belongs to this
                // run.
                struck += test::save_faults_struck();
                test::restore_save_file_calls();
                const Bytes after = now();
                const Bytes expected =
                    command == "set" ? changed(before, {{skill(second, 15), 50}}) : wanted;
                // Success is a permitted result even with a fault, since an interrupted or short
                // transfer can be carried on. What matters is that exit 0 comes only with all the
                // wanted bytes in the file.
                if (ran.status == 0) {
                    EXPECT_EQ(after, expected);
                } else if (ran.err.find("may be damaged") == std::string::npos) {
                    // A check that fails may also read as a file that changed: 5, nothing written.
                    EXPECT_TRUE(ran.status >= 3 && ran.status <= 5) << ran.err;
                    EXPECT_EQ(after, before) << ran.err;
                } else {
                    EXPECT_EQ(ran.status, 4);
                    // Damage is admitted only with exit 4, and the message then has to lead the
                    // user to the backup.
                    EXPECT_NE(ran.err.find("Its backup is"), std::string::npos) << ran.err;
                }
            }
        }
    }
    // If no fault had struck, all the runs above would have been ordinary successes and would have
    // proved nothing.
    EXPECT_GT(struck, 0);
}

// The copy is on the disk before it takes its final name, and its name before the save is
// written: the copy's bytes synced, then the rename, then its folder synced.
TEST_F(Commands, TheBackupIsSyncedBeforeItIsNamedAndTheSaveWritten) {
    test::inject_save_fault(0, test::SaveFault::io_error);
    ASSERT_EQ(run({"set", file, "2", "age=1"}).status, 0);
    const std::vector<std::string> calls = test::save_calls_named();
    // The result is the position of the first call of that name at or after `from`, or
    // calls.size() when there is none. A missing call therefore counts as later than any real one
    // and fails the comparisons that ask for an earlier place.
    auto first = [&](const char* name, std::size_t from) {
        return static_cast<std::size_t>(
            std::find(calls.begin() + static_cast<long>(from), calls.end(), name) - calls.begin());
    };
    const std::size_t renamed = first("rename", 0);
    ASSERT_LT(renamed, calls.size()) << "no copy given its name";
    // The search goes back from the rename to the nearest "create", which is where the copy began.
    // Calls before it do not belong to the copy.
    std::size_t created = renamed;
    while (created > 0 && calls[created] != "create") --created;
    ASSERT_EQ(calls[created], "create");
    // The last write counts, not the first, because bytes written after a sync would not be
    // covered by it.
    std::size_t last_write = renamed;
    while (last_write > created && calls[last_write] != "write") --last_write;
    ASSERT_GT(last_write, created) << "the copy's bytes";
    const std::size_t synced = first("sync", last_write);
    EXPECT_LT(synced, renamed) << "the copy synced after its last write, before its rename";
    const std::size_t folder_synced = first("sync_folder", renamed);
    ASSERT_LT(folder_synced, calls.size());
    // The first "write" after the rename goes to the save itself, so the folder has to be synced
    // before it. Otherwise a power failure could leave a half-written save and no backup under its
    // name.
    EXPECT_LT(folder_synced, first("write", renamed)) << "the save written after the copy";
    EXPECT_EQ(test::read_file(character::backup_made_of(file)), before);
}

TEST_F(Commands, EachWriteKeepsABackupFirst) {
    ASSERT_EQ(run({"set", file, "2", "age=1"}).status, 0);
    const std::string backup = character::backup_made_of(file);
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(test::read_file(backup), before);
    // The first command's backup is forgotten here, or the last check would find that one and
    // could not tell whether --no-backup was obeyed.
    character::forget_backups();
    EXPECT_EQ(run({"set", "--no-backup", file, "2", "age=2"}).status, 0);
    EXPECT_TRUE(character::backup_made_of(file).empty());
}

}  // namespace
