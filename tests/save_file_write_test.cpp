// A span of a save file written with every check of a save, as the commands for scripts do:
// several members at once, and nothing written when the file is not as it was read.
#include "character/save_file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "character/backup.h"
#include "character/record.h"
#include "character/save_file_calls.h"
#include "host/save_in_progress.h"
#include "support/record_oracle.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using character::Stored;
using test::Bytes;

TEST(SpanWrite, WritesSeveralMembersAtOnceOnlyWhenTheFileIsAsRead) {
    test::TempDir dir;
    const fs::path save = dir.path / "PARTY.SAV";
    const long offset = character::record_start;
    const long size = character::record_size * 2 + character::record_edited_bytes;
    const auto mark = [](std::span<std::uint8_t> span) {
        span.front() = 0xAA;
        span.back() = 0xBB;
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;  // what another program does after the read
        bool expect_bytes;                   // the span's bytes as read are given
        Stored outcome;
    };
    for (const Case& c : {
             Case{"as read", [](Bytes&) {}, true, Stored::saved},
             Case{"a byte of the span changed", [&](Bytes& b) { ++b[offset + 5]; }, true,
                  Stored::changed},
             Case{"a byte past the span changed", [](Bytes& b) { ++b.back(); }, false,
                  Stored::changed},
         }) {
        Bytes file = test::patterned_save();
        test::write_file(save, file);
        character::backups_enabled = false;
        character::ExpectedFile as_read{{}, Bytes(static_cast<std::size_t>(size))};
        ASSERT_EQ(character::read_span(save.string(), character::least_save_size, offset,
                                       as_read.bytes, as_read.state),
                  character::SaveFailure::none);
        if (!c.expect_bytes) as_read.bytes.clear();
        const Bytes before = file;
        c.change(file);
        // Written again only when changed: a rewrite with the same bytes is a change too.
        if (file != before) test::write_file(save, file);
        const character::SpanWriteOutcome written = character::write_span(
            save.string(), character::least_save_size, offset, size, &as_read, mark);
        EXPECT_EQ(written.result, c.outcome) << c.what;
        Bytes expected = file;
        if (c.outcome == Stored::saved) {
            expected[static_cast<std::size_t>(offset)] = 0xAA;
            expected[static_cast<std::size_t>(offset + size - 1)] = 0xBB;
        }
        EXPECT_EQ(test::read_file(save), expected) << c.what;
    }
    character::backups_enabled = true;
}

// A file system that says a write went whole but keeps none of it (a full thin volume, a
// network share that drops it) must not have that taken for a save.
TEST(SpanWrite, AWriteTheSystemDidNotKeepIsNoSave) {
    test::TempDir dir;
    const fs::path save = dir.path / "PARTY.SAV";
    const Bytes file = test::patterned_save();
    test::write_file(save, file);
    character::backups_enabled = false;
    character::save_file_calls.write = [](int, const std::uint8_t*, std::size_t count) {
        return character::Moved{static_cast<long>(count), 0};
    };
    const character::SpanWriteOutcome written =
        character::write_span(save.string(), character::least_save_size, character::record_start,
                              character::record_edited_bytes, nullptr,
                              [](std::span<std::uint8_t> span) { span.front() ^= 0xFF; });
    test::restore_save_file_calls();
    character::backups_enabled = true;
    EXPECT_NE(written.result, Stored::saved);
    EXPECT_EQ(test::read_file(save), file);
}

// From its open to its close the write is a save in progress, which a console's ending event
// waits for; before and after it is none.
TEST(SpanWrite, IsASaveInProgressFromItsOpenToItsClose) {
    test::TempDir dir;
    const fs::path save = dir.path / "PARTY.SAV";
    test::write_file(save, test::patterned_save());
    character::backups_enabled = false;
    std::vector<bool> seen;
    for (const char* call : {"open", "write", "sync", "close"}) {
        test::before_save_call(call, 1, [&] { seen.push_back(host::save_in_progress()); });
    }
    EXPECT_FALSE(host::save_in_progress());
    const character::SpanWriteOutcome written =
        character::write_span(save.string(), character::least_save_size, character::record_start,
                              character::record_edited_bytes, nullptr,
                              [](std::span<std::uint8_t> span) { span.front() ^= 0xFF; });
    EXPECT_FALSE(host::save_in_progress());
    EXPECT_EQ(test::save_actions_waiting(), 0);
    test::restore_save_file_calls();
    character::backups_enabled = true;
    EXPECT_EQ(written.result, Stored::saved);
    EXPECT_EQ(seen, std::vector<bool>(4, true));
}

}  // namespace
