// The commands of the real binary in a shell pipeline with jq, as a script would run them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_process;

using Bytes = std::string;

Bytes bytes_of(const fs::path& path) {
    const e2e::ProcessResult cat = run_process({"cat", path.string()});
    return cat.out;
}

class CommandsPipeline : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(run_process({MAKE_SAMPLES_BINARY, dir.inside()}).exit_status, 0);
        before = bytes_of(save);
        ASSERT_GT(before.size(), 2181u);
    }
    // `script` runs in sh with $F the save file and $FENEDIT the binary; backups in the
    // test's folder.
    e2e::ProcessResult shell(const std::string& script) {
        return run_process(
            {"sh", "-c",
             "XDG_STATE_HOME=\"$3\" F=\"$1\" FENEDIT=\"$2\"; export XDG_STATE_HOME; " + script,
             "sh", save.string(), FENEDIT_BINARY, state.inside()});
    }

    test::TempDir dir, state;
    fs::path save = dir.path / "PARTY1.SAV";
    Bytes before;
};

TEST_F(CommandsPipeline, AJqEditChangesExactlyThatByte) {
    const auto ran = shell(
        "\"$FENEDIT\" dump \"$F\" | jq '.members[\"2\"].skills.stealth = 50' | "
        "\"$FENEDIT\" apply \"$F\"");
    ASSERT_EQ(ran.exit_status, 0) << ran.err;
    const Bytes after = bytes_of(save);
    ASSERT_EQ(after.size(), before.size());
    // Member 2's record starts at 965; stealth is its byte 104.
    constexpr std::size_t stealth = 965 + 104;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i == stealth) {
            EXPECT_EQ(static_cast<std::uint8_t>(after[i]), 50);
        } else {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(shell("\"$FENEDIT\" get \"$F\" 2 stealth").out, "50\n");
    // The first write kept the file as it was.
    const auto listed = shell("\"$FENEDIT\" backups \"$F\" | cut -f3");
    ASSERT_EQ(listed.exit_status, 0);
    ASSERT_FALSE(listed.out.empty());
    EXPECT_EQ(bytes_of(listed.out.substr(0, listed.out.find('\n'))), before);
}

TEST_F(CommandsPipeline, AnUntouchedDumpAppliedBackChangesNoByte) {
    const auto ran = shell("\"$FENEDIT\" dump \"$F\" | \"$FENEDIT\" apply \"$F\"");
    ASSERT_EQ(ran.exit_status, 0) << ran.err;
    EXPECT_EQ(bytes_of(save), before);
    EXPECT_EQ(shell("\"$FENEDIT\" backups \"$F\"").out, "") << "nothing written, no backup";
}

TEST_F(CommandsPipeline, ARefusedPatchNamesItsPlaceAndExitsOne) {
    const auto ran = shell(
        "\"$FENEDIT\" dump \"$F\" | jq '.members[\"3\"].age = 120' | \"$FENEDIT\" apply \"$F\"");
    EXPECT_EQ(ran.exit_status, 1);
    EXPECT_NE(ran.err.find("members.3.age: 120 is out of range"), std::string::npos) << ran.err;
    EXPECT_EQ(bytes_of(save), before);
    // The names come out as UTF-8 for $(...), and a jq query reads the same.
    const auto name = shell("\"$FENEDIT\" dump \"$F\" | jq -r '.members[\"1\"].real_name'");
    EXPECT_EQ(shell("\"$FENEDIT\" get \"$F\" 1 real_name").out, name.out);
}

TEST_F(CommandsPipeline, AnEndlessPatchStopsAtTheLimit) {
    // Read whole, either would grow until the process is killed.
    for (const std::string script :
         {"\"$FENEDIT\" apply \"$F\" < /dev/zero", "yes ' ' | \"$FENEDIT\" apply \"$F\""}) {
        SCOPED_TRACE(script);
        const auto ran = shell(script);
        EXPECT_EQ(ran.exit_status, 1);
        EXPECT_EQ(
            ran.err,
            "fenedit: standard input: the patch is larger than 1 MiB, the most apply reads\n");
        EXPECT_EQ(bytes_of(save), before);
    }
}

TEST_F(CommandsPipeline, DiffJsonThroughApplyCopiesAnotherParty) {
    const fs::path other = dir.path / "PARTY2.SAV";
    const auto differs = shell("\"$FENEDIT\" diff \"$F\" \"" + other.string() + "\"");
    EXPECT_EQ(differs.exit_status, 1) << differs.err;
    ASSERT_EQ(differs.out.find("members.1.nickname: "), 0u) << differs.out;
    const auto copied = shell("\"$FENEDIT\" diff --js \"$F\" \"" + other.string() +
                              "\" | \"$FENEDIT\" apply --no-b \"$F\"");
    ASSERT_EQ(copied.exit_status, 0) << copied.err;
    const auto same = shell("\"$FENEDIT\" diff \"$F\" \"" + other.string() + "\"");
    EXPECT_EQ(same.exit_status, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(shell("\"$FENEDIT\" dump \"$F\" | jq -c .members").out,
              shell("\"$FENEDIT\" dump \"" + other.string() + "\" | jq -c .members").out);
    // Only the members' fields were copied: what comes before the first member is as it was.
    EXPECT_EQ(bytes_of(save).substr(0, 411), before.substr(0, 411));
}

TEST_F(CommandsPipeline, RestoreUndoesASet) {
    ASSERT_EQ(shell("\"$FENEDIT\" set \"$F\" 4 age=1 sex=male").exit_status, 0);
    EXPECT_NE(bytes_of(save), before);
    const auto ran = shell("\"$FENEDIT\" restore --no-backup \"$F\"");
    ASSERT_EQ(ran.exit_status, 0) << ran.err;
    EXPECT_EQ(bytes_of(save), before);
}

}  // namespace
