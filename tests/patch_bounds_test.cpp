// What apply takes as a patch: at most 1 MiB from standard input or a file alike, one JSON value
// and nothing after it, every number one a double holds, no key twice in an object, and nesting
// and widths within bounds far above any party; all else refused with why, nothing written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "character/backup.h"
#include "commands/commands.h"
#include "support/command_run.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"

namespace {

namespace layout = test::record;
using test::Ran;

// The shift is done in std::size_t, so 8 * mebibyte below is worked out in that type too. The
// value is 1048576.
constexpr std::size_t mebibyte = std::size_t{1} << 20;

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// An object of `count` keys k0, k1, ..., each `value`.
std::string keys(int count, const std::string& value = "0") {
    // The value goes in as raw JSON text, so an object or array can be passed as well as a number.
    // keys(2) gives {"k0":0,"k1":0}, and a count of 0 gives {}.
    std::string object = "{";
    for (int i = 0; i < count; ++i) {
        object += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + value;
    }
    return object + "}";
}

// An array of raw JSON elements, so calls can be nested: values(2, values(257)) is an array of two
// arrays of 257 zeros each.
std::string values(int count, const std::string& value = "0") {
    std::string array = "[";
    for (int i = 0; i < count; ++i) array += (i ? "," : "") + value;
    return array + "]";
}

// `text`, padded with blanks to `size` bytes.
std::string padded(std::string text, std::size_t size) {
    // Blanks after a JSON value are whitespace, so padding changes the size and not the meaning. A
    // size below the text's own length would cut the text instead.
    text.resize(size, ' ');
    return text;
}

// GoogleTest builds a new fixture for each test, so no edit carries over from one test to the
// next. Members are initialised in the order they are declared: file is made from path and path
// from dir, so that order has to stay.
class PatchBounds : public testing::Test {
  protected:
    void SetUp() override { test::write_file(path, before); }
    test::Bytes now() const { return test::read_file(path); }
    // A refusal has to come before any write: the save keeps its bytes, and no backup of it has
    // been made either.
    void expect_untouched() const {
        EXPECT_EQ(now(), before);
        EXPECT_TRUE(character::backup_made_of(file).empty());
    }

    test::TempDir dir;
    test::OwnBackups backups;
    std::filesystem::path path = dir.path / "PARTY.SAV";
    std::string file = path.string();
    test::Bytes before = test::patterned_save();
    // The layout counts members from 0, while patches and the command line count from 1, so index
    // 1 here is the "2" of the cases.
    std::size_t age = layout::at(1, layout::age);  // member 2's
};

TEST_F(PatchBounds, OnlyOneValueThatTheLibraryCanHoldIsAPatch) {
    // The JSON text is 27 bytes long, so the NUL added to it is byte 28, counted from 1 as the
    // message does. It is appended as a std::string because a NUL inside a plain literal would end
    // the text there.
    const std::string age_nul = R"({"members":{"2":{"age":5}}})" + std::string(1, '\0');
    struct Case {
        std::string patch, said;
    };
    // Bounds are tried on both sides. 33 brackets are too deep, while 32 get as far as the check
    // for an object; the members case reaches 33 with its two outer objects and 31 more. Width is
    // counted per container: 256 arrays of 256 values pass it, 257 values in one array do not. An
    // accepted width shows by the later complaint, such as k0 being no field.
    for (const Case& c : {
             // Numbers past a double's range once aborted the program.
             Case{R"({"members":{"2":{"age":1e400}}})", "number overflow parsing '1e400'"},
             Case{R"({"members":{"2":{"age":-1e400}}})", "number overflow parsing '-1e400'"},
             Case{R"({"members":{"2":{"age":1e308}}})",
                  "members.2.age: must be a whole number from 0 to 99"},
             // The library stops at a NUL; what followed it was taken as the end.
             Case{age_nul + "junk", "a NUL byte at byte 28"},
             Case{age_nul, "a NUL byte at byte 28"},
             Case{std::string("{\0}", 3), "a NUL byte at byte 2"},
             Case{R"({"members":{"2":{"age":5}}} junk)", "expected end of input"},
             Case{R"({"members":{"2":{"age":5}}}{})", "expected end of input"},
             // The library keeps the last of a key given twice.
             Case{R"({"members":{"2":{"age":5,"age":6}}})", "members.2.age is given twice"},
             Case{R"({"members":{"2":{"age":5}},"members":{}})", "members is given twice"},
             Case{R"({"members":{"2":{"skills":{"stealth":1,"stealth":1}}}})",
                  "members.2.skills.stealth is given twice"},
             Case{repeated("[", 33) + repeated("]", 33), "the patch nests deeper than 32"},
             Case{R"({"members":{"2":)" + repeated("{\"a\":", 31) + "0" + repeated("}", 34),
                  "the patch nests deeper than 32"},
             Case{repeated("[", 32) + repeated("]", 32), "the patch must be a JSON object"},
             Case{keys(257), "the patch has more than 256 keys"},
             Case{keys(256), "k0: no such field"},
             Case{keys(256, "{}"), "k0: no such field"},
             Case{keys(256, "[]"), "k0: no such field"},
             Case{values(256, "{}"), "the patch must be a JSON object"},
             Case{values(256, values(256)), "the patch must be a JSON object"},
             Case{values(2, values(257)), "the patch[0] has more than 256 values"},
             Case{R"({"members":{"2":)" + keys(257) + "}}", "members.2 has more than 256 keys"},
             Case{R"({"members":{"2":{"age":)" + values(257) + "}}}",
                  "members.2.age has more than 256 values"},
             Case{R"({"members":{"2":{"age":)" + values(256) + "}}}",
                  "members.2.age: must be a whole number"},
         }) {
        // Some of these patches are very long, so the trace shows 60 bytes at most.
        SCOPED_TRACE(c.patch.substr(0, 60));
        const Ran ran = test::run_command({"apply", file}, c.patch);
        EXPECT_EQ(ran.status, 1);
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        // Checked inside the loop because the cases share one save, and each needs it as SetUp
        // wrote it.
        expect_untouched();
    }
}

TEST_F(PatchBounds, MinusZeroIsZero) {
    // The age is 0 beforehand, so an accepted -0 has to leave these bytes as they are; any other
    // value stored for it would show.
    test::Bytes zero = before;
    zero[age] = 0;
    struct Case {
        std::vector<std::string> arguments;
        std::string patch;
    };
    for (const Case& c : {
             Case{{"apply", "--no-backup", file}, R"({"members":{"2":{"age":-0}}})"},
             Case{{"apply", "--no-backup", file}, R"({"members":{"2":{"skills":{"stealth":-0}}}})"},
             Case{{"set", "--no-backup", file, "2", "age=-0"}, ""},
         }) {
        SCOPED_TRACE(c.arguments[0] + " " + c.patch);
        // Written again for each case, since the stealth case changes a byte that the age cases
        // expect to find unchanged.
        test::write_file(path, zero);
        test::Bytes wanted = zero;
        // Stealth is the skill byte at index 15 of the member's skills. It is the one byte a case
        // here may change, and the whole file is compared, so a write to a neighbour fails too.
        if (c.patch.find("stealth") != std::string::npos) {
            wanted[layout::at(1, layout::skills) + 15] = 0;
        }
        const Ran ran = test::run_command(c.arguments, c.patch);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(now(), wanted);
    }
    // Other negative numbers stay out of range, in both.
    for (const Ran& ran : {test::run_command({"set", file, "2", "age=-1"}),
                           test::run_command({"apply", file}, R"({"members":{"2":{"age":-1}}})")}) {
        // Both commands have already run when the loop body starts, since the list is built first.
        EXPECT_EQ(ran.status, 1);
        EXPECT_NE(ran.err.find("age: -1 is out of range (0 to 99)"), std::string::npos) << ran.err;
    }
    // The last accepted case left the save equal to zero, so this shows that neither refused
    // command wrote to it.
    EXPECT_EQ(now(), zero);
}

TEST_F(PatchBounds, AtMostOneMebibyteFromStandardInputOrAFile) {
    const std::string good = R"({"members":{"2":{"age":7}}})";
    test::Bytes seven = before;
    seven[age] = 7;
    struct Case {
        std::string patch;
        bool from_file;
        int status;
    };
    // The limit is inclusive: 1048576 bytes are accepted from either source, and one byte more is
    // refused although the excess is blanks.
    for (const Case& c : {
             Case{padded(good, mebibyte), false, 0},
             Case{padded(good, mebibyte), true, 0},
             Case{padded(good, mebibyte + 1), false, 1},
             Case{padded(good, mebibyte + 1), true, 1},
             Case{padded(good, 8 * mebibyte), false, 1},
         }) {
        SCOPED_TRACE(std::to_string(c.patch.size()) +
                     (c.from_file ? " bytes in a file" : " bytes"));
        // An accepted case sets the age to 7, so the save is put back before the next one.
        test::write_file(path, before);
        dir.make_file("patch.json", c.from_file ? c.patch : "");
        const Ran ran =
            c.from_file
                ? test::run_command({"apply", "--no-backup", file, dir.inside("patch.json")})
                : test::run_command({"apply", "--no-backup", file}, c.patch);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        if (c.status == 0) {
            EXPECT_EQ(now(), seven);
        } else {
            EXPECT_EQ(now(), before);
            const std::string source = c.from_file ? dir.inside("patch.json") : "standard input";
            // The whole message is compared, so the source has to be named and nothing else may be
            // printed.
            EXPECT_EQ(ran.err, "fenedit: " + source +
                                   ": the patch is larger than 1 MiB, the most apply reads\n");
        }
    }
}

#ifndef _WIN32
TEST_F(PatchBounds, AnEndlessStandardInputStopsAtTheLimit) {
    // The command is called directly here, so that the test holds the stream and can ask for its
    // position afterwards.
    commands::CommandIo io;
    // This device gives zero bytes without end, so a reader that waited for the end of input would
    // hang the test.
    io.input = std::fopen("/dev/zero", "rb");
    ASSERT_NE(io.input, nullptr);
    const int status = commands::run_command({"apply", file}, io);
    const long read = std::ftell(io.input);
    std::fclose(io.input);
    EXPECT_EQ(status, 1);
    // The input is all NUL bytes, yet the size is the reason given: the limit is applied before
    // the content is looked at.
    EXPECT_NE(io.err.find("larger than 1 MiB"), std::string::npos) << io.err;
    // Not a byte more than it takes to know.
    EXPECT_LE(read, static_cast<long>(mebibyte + (1 << 14)));
    expect_untouched();
}
#endif

TEST_F(PatchBounds, APatchFileThatCannotBeReadIsToldWithTheSystemsReason) {
    dir.make_directory("folder.json");
    struct Case {
        std::string name;
        int error;
    };
    // The two names fail at different points on POSIX systems: a missing file cannot be opened,
    // while a folder may open for reading and then fail at the first read. Both have to end in the
    // same message.
    for (const Case& c : {
             Case{"none.json", ENOENT},
#ifdef _WIN32
             Case{"folder.json", EACCES},  // Windows opens no folder as a file
#else
             Case{"folder.json", EISDIR},
#endif
         }) {
        SCOPED_TRACE(c.name);
        const Ran ran = test::run_command({"apply", file, dir.inside(c.name)});
        EXPECT_EQ(ran.status, 1);
        // The reason comes from strerror at run time, so the test does not depend on one system's
        // wording.
        EXPECT_EQ(ran.err, "fenedit: " + dir.inside(c.name) +
                               ": the patch could not be read: " + std::strerror(c.error) + "\n");
        expect_untouched();
    }
}

}  // namespace
