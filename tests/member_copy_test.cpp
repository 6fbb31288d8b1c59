// The roster's c and v: a member copied from one save and put over a member of another (or the
// same), asked first, written as F10 writes a sheet: a backup of the file first, only the
// fields the sheet edits, the roster's lines read again from the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/program.h"
#include "host/keys.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"
#include "support/save_screens.h"
#include "support/scoped_env.h"
#include "support/scripted_run.h"
#include "support/temp_directory.h"

namespace {

using host::Key;
using host::key_down, host::key_enter, host::key_esc, host::key_right;
using host::plain_key;
namespace record = test::record;
namespace fs = std::filesystem;

const Key c = plain_key('c'), v = plain_key('v'), any = plain_key('x');

// Member `slot` of a patterned save given its own values, so that a byte from the wrong place
// shows: age 20 + slot, sex slot % 2, attributes and skills from 30 + 10 * slot.
void put_member(test::Bytes& bytes, int slot, const std::string& nickname,
                const std::string& name) {
    bytes[record::at(slot, record::age)] = static_cast<std::uint8_t>(20 + slot);
    bytes[record::at(slot, record::sex)] = static_cast<std::uint8_t>(slot % 2);
    for (std::size_t i = 0; i < 7; ++i) {
        bytes[record::at(slot, record::attributes) + i] =
            static_cast<std::uint8_t>(30 + 10 * static_cast<std::size_t>(slot) + i);
        bytes[record::at(slot, record::attributes_copy) + i] = 0xEE;  // never read
    }
    for (std::size_t i = 0; i < 19; ++i) {
        bytes[record::at(slot, record::skills) + i] =
            static_cast<std::uint8_t>(31 + 10 * static_cast<std::size_t>(slot) + i);
    }
    test::put_field(bytes, record::at(slot, record::nickname), nickname, 9);
    test::put_field(bytes, record::at(slot, record::real_name), name, 23);
}

// Every backup made, by file name and bytes.
std::vector<std::pair<std::string, test::Bytes>> backups_in(const fs::path& state) {
    std::vector<std::pair<std::string, test::Bytes>> found;
    if (!fs::exists(state)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(state)) {
        if (!entry.is_regular_file() || entry.path().filename() == "source") continue;
        found.emplace_back(entry.path().filename().string(), test::read_file(entry.path()));
    }
    return found;
}

// The message window's lines from row 9 on, as the user reads them.
std::vector<std::string> message_lines(const host::TextScreen& screen, int count) {
    std::vector<std::string> lines;
    for (int row = 9; row < 9 + count; ++row) {
        std::string line = test::row_text(screen, row, 5, 28);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class MemberCopy : public ::testing::Test {
  protected:
    MemberCopy() {
        a_ = test::patterned_save();
        put_member(a_, 1, "Mare", "Maren Tallowby");
        put_member(a_, 2, "Oz", "Osric Blackthorn");
        b_ = test::patterned_save();
        b_[100] = 0x42;  // the two files differ outside the members too
        put_member(b_, 3, "Sol", "Ysolde Harrowgate");
        test::write_file(temp_.inside("A.SAV"), a_);
        test::write_file(temp_.inside("B.SAV"), b_);
    }

    test::TempDir temp_{test::TempDir::moves_in};
    test::OwnStateFolder state_;
    test::ScopedEnv windows_state_{"LOCALAPPDATA", state_.folder.path.string()};  // Windows'
    test::Bytes a_, b_;
};

// Picker: ../, A.SAV, B.SAV. From A's roster member 1 is copied, then B's member 3 replaced.
const std::vector<Key> copy_from_a = {key_right, key_enter, key_down, c, any, key_esc};
const std::vector<Key> to_b_member_3 = {key_right, key_right, key_enter, key_down,
                                        key_down,  key_down,  v};

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MemberCopy, AcrossTwoSavesWithTheBackupFirst) {
    const auto run = test::run_scripted(
        copy_from_a + to_b_member_3 + std::vector<Key>{any, plain_key('Y'), key_esc, key_esc, any},
        flow::main);
    ASSERT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    // The copy said so; the question named both members and the file the copy came from.
    EXPECT_EQ(message_lines(frames[4].screen, 4),
              (std::vector<std::string>{"Copied:", "Maren Tallowby", "v on a member of this save",
                                        "or another puts it there."}));
    const std::size_t asked = copy_from_a.size() + to_b_member_3.size();
    EXPECT_EQ(message_lines(frames[asked].screen, 8),
              (std::vector<std::string>{"Replace", "Ysolde Harrowgate", "with the copy of",
                                        "Maren Tallowby", "from A.SAV?", "", "Y or Enter: replace",
                                        "N or Esc: leave it"}));
    // A key other than Y, N, Enter or Esc leaves the question open.
    EXPECT_EQ(test::screen_dump(frames[asked + 1].screen), test::screen_dump(frames[asked].screen));
    // After the write the roster's lines are read again: member 3 is Maren, under the bar.
    const auto& after = frames[asked + 2].screen;
    EXPECT_EQ(test::row_text(after, 12, 6, 25), " Maren Tallowby          ");
    EXPECT_EQ(test::row_attribute(after, 12, 6, 25), 0x5E);
    EXPECT_EQ(test::row_text(after, 23, 0, 80), std::string(80, ' '));  // the notice is gone

    test::Bytes expected = b_;
    for (const auto& place : record::fields) {
        for (std::size_t i = 0; i < place.width; ++i) {
            expected[record::at(3, place) + i] = a_[record::at(1, place) + i];
        }
    }
    for (std::size_t i = 0; i < 7; ++i) {  // written from the first block, as every save does
        expected[record::at(3, record::attributes_copy) + i] =
            a_[record::at(1, record::attributes) + i];
    }
    EXPECT_EQ(test::read_file(temp_.inside("B.SAV")), expected);
    EXPECT_EQ(test::read_file(temp_.inside("A.SAV")), a_);  // copying reads only
    const auto backups = backups_in(state_.folder.path);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].first.starts_with("B.SAV.")) << backups[0].first;
    EXPECT_EQ(backups[0].second, b_);
}

// Within one save, onto another member: Enter says yes as Y does.
TEST_F(MemberCopy, WithinOneSave) {
    const auto run = test::run_scripted({key_right, key_enter, key_down, key_down, c, any, key_down,
                                         v, key_enter, key_esc, key_esc, any},
                                        flow::main);
    ASSERT_FALSE(run.ran_out_of_keys);
    test::Bytes expected = a_;
    for (const auto& place : record::fields) {
        for (std::size_t i = 0; i < place.width; ++i) {
            expected[record::at(3, place) + i] = a_[record::at(2, place) + i];
        }
    }
    for (std::size_t i = 0; i < 7; ++i) {
        expected[record::at(3, record::attributes_copy) + i] =
            a_[record::at(2, record::attributes) + i];
    }
    EXPECT_EQ(test::read_file(temp_.inside("A.SAV")), expected);
    EXPECT_EQ(backups_in(state_.folder.path).size(), 1u);
}

// No, Esc, or nothing copied yet: no file is written and no backup made.
TEST_F(MemberCopy, NothingWrittenWithoutAYes) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
    };
    for (const auto& [what, keys] : {
             Case{"n", copy_from_a + to_b_member_3 + std::vector<Key>{plain_key('n')}},
             Case{"N", copy_from_a + to_b_member_3 + std::vector<Key>{plain_key('N')}},
             Case{"Esc", copy_from_a + to_b_member_3 + std::vector<Key>{key_esc}},
             Case{"nothing copied", std::vector<Key>{key_right, key_enter, v, any}},
         }) {
        SCOPED_TRACE(what);
        std::vector<Key> all = keys;
        all.insert(all.end(), {key_esc, key_esc, any});
        const auto run = test::run_scripted(all, flow::main);
        EXPECT_FALSE(run.ran_out_of_keys);
        EXPECT_EQ(test::read_file(temp_.inside("A.SAV")), a_);
        EXPECT_EQ(test::read_file(temp_.inside("B.SAV")), b_);
        EXPECT_TRUE(backups_in(state_.folder.path).empty());
        if (std::string(what) == "nothing copied") {
            EXPECT_EQ(message_lines(run.key_frames()[3].screen, 2),
                      (std::vector<std::string>{"Nothing is copied yet:",
                                                "c copies the chosen member."}));
        }
    }
}

}  // namespace
