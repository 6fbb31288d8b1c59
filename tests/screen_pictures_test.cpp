// The pictures of the README (doc/screens/*.svg) are the screens as they are: each is made
// again from the scripted host's cells and must be the file's bytes. After a change to a
// screen, FENEDIT_WRITE_SCREENS=1 build/default/fenedit_tests --gtest_filter='ScreenPictures*'
// writes them anew.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "character/record.h"
#include "flow/program.h"
#include "flow/roster.h"
#include "flow/title_screen.h"
#include "host/keys.h"
#include "screen/keyboard.h"
#include "support/directories.h"
#include "support/save_fixture.h"
#include "support/screen_picture.h"
#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path pictures = fs::path(FENEDIT_SOURCE_DIR) / "doc/screens";

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The picture in the repository is the screen's, or is written anew when asked.
void expect_picture(const std::string& name, const host::TextScreen& screen) {
    const fs::path path = pictures / (name + ".svg");
    const std::string picture = test::screen_picture(screen);
    if (const char* write = std::getenv("FENEDIT_WRITE_SCREENS"); write && *write) {
        std::ofstream(path, std::ios::binary) << picture;
        return;
    }
    EXPECT_TRUE(read_text(path) == picture)
        << path << " is not the screen as it is now; after changing a screen, remake the "
        << "pictures: FENEDIT_WRITE_SCREENS=1 fenedit_tests --gtest_filter='ScreenPictures*'";
}

// A party with names a reader takes for names.
test::Bytes party() {
    constexpr std::array<const char*, character::party_size> names = {"Aldric Vane", "Brenna Holt",
                                                                      "Corin Ash", "Dara Wynd"};
    test::Bytes bytes = test::patterned_save();
    for (int member = 0; member < character::party_size; ++member) {
        bytes[test::record::at(member, test::record::age)] = static_cast<std::uint8_t>(24 + member);
        test::put_field(bytes, test::record::at(member, test::record::real_name),
                        names[static_cast<std::size_t>(member)], 23);
        test::put_field(bytes, test::record::at(member, test::record::nickname), "Wren", 9);
    }
    return bytes;
}

TEST(ScreenPictures, TitleAndPicker) {
    // The picker in a folder of the same name on every machine.
    test::FakeDirectories directories;
    const std::string folder = "/home/player/fenmarrow";
    directories.pretended_working = folder;
    directories.listings[folder] = {{"..", host::EntryKind::directory},
                                    {"SAVES", host::EntryKind::directory},
                                    {"CAMP.SAV", host::EntryKind::file},
                                    {"KEEP.SAV", host::EntryKind::file},
                                    {"MARSH.SAV", host::EntryKind::file}};
    const auto title = test::run_scripted({host::key_esc}, [] {
        flow::show_title_screen();
        screen::read_key();
    });
    ASSERT_FALSE(title.key_frames().empty());
    expect_picture("title", title.key_frames().front().screen);
    const auto picker =
        test::run_scripted({host::key_right, host::key_esc, host::key_esc}, flow::main);
    ASSERT_GE(picker.key_frames().size(), 2u);
#ifndef _WIN32  // the picture shows the terminal host's "/" after a folder's name
    expect_picture("picker", picker.key_frames()[1].screen);
#endif
}

TEST(ScreenPictures, RosterSheetAndNameEditor) {
    const test::TempDir dir;
    const fs::path save = dir.path / "KEEP.SAV";
    test::write_file(save, party());
    // The roster, its sheet, the name editor on the nickname.
    const auto run =
        test::run_scripted({host::key_down, host::key_enter, host::key_enter, host::key_esc}, [&] {
            flow::show_title_screen();
            character::save_path = save.string();
            flow::show_roster();
        });
    const auto frames = run.key_frames();
    ASSERT_GE(frames.size(), 3u);
    expect_picture("roster", frames[1].screen);
    expect_picture("sheet", frames[2].screen);
    ASSERT_GE(frames.size(), 4u);
    expect_picture("name_editor", frames[3].screen);
}

}  // namespace
