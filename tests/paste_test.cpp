// Pastes as the screens take them: typed text in the name editor (the characters the name can
// hold, no control acting as a key, cut at the field's length), a folder or a save opened in
// the picker, and nothing at all on the roster and the sheet.
#include "host/paste.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "character/record.h"
#include "character/sheet.h"
#include "flow/program.h"
#include "host/directory.h"
#include "host/keys.h"
#include "screen/kit.h"
#include "screen/pasted_path.h"
#include "screen/pick_file.h"
#include "support/host_paths.h"
#include "support/picker_screen.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"
#include "support/temp_directory.h"

namespace {

using host::Key;
using host::key_enter, host::key_esc, host::key_paste, host::key_right;
using host::plain_key;

TEST(PastedPath, TheFormsATerminalPastesAPathIn) {
    struct Case {
        const char* text;
        char separator;
        const char* path;
    };
    for (const auto& [text, separator, path] : {
             Case{"/home/a/PARTY.SAV", '/', "/home/a/PARTY.SAV"},
             Case{"  /home/a/PARTY.SAV \n", '/', "/home/a/PARTY.SAV"},
             Case{"'/home/a/my saves' ", '/', "/home/a/my saves"},
             Case{"\"/home/a/my saves\"", '/', "/home/a/my saves"},
             Case{"'/a/back\\slash'", '/', "/a/back\\slash"},  // quoted: nothing escaped
             Case{"/home/a/my\\ saves", '/', "/home/a/my saves"},
             Case{"file:///home/a/my%20saves/P%C3%A9.SAV", '/', "/home/a/my saves/P\xc3\xa9.SAV"},
             Case{"file://localhost/tmp/x", '/', "/tmp/x"},
             Case{"file://elsewhere/tmp/x", '/', ""},
             Case{"file:///tmp/100%", '/', "/tmp/100%"},
             Case{"saves/OLD", '/', "saves/OLD"},
             Case{"/a/ONE.SAV\n/a/TWO.SAV", '/', ""},
             Case{" \r\n\t", '/', ""},
             Case{"C:\\Games\\PARTY.SAV\r\n", '\\', "C:\\Games\\PARTY.SAV"},
             Case{"\"C:\\My Games\\\"", '\\', "C:\\My Games\\"},
         }) {
        EXPECT_EQ(screen::pasted_path(text, separator), path) << testing::PrintToString(text);
    }
}

TEST(PrintableCp437, OnlyTheCharactersANameCanHold) {
    EXPECT_EQ(host::printable_cp437("Q\r\n\tx"), "Qx");
    EXPECT_EQ(host::printable_cp437("a\xe2\x82\xac"
                                    "b"),
              "ab");  // € is not in CP437
    EXPECT_EQ(host::printable_cp437("Ren\xc3\xa9"
                                    "e"),
              "Ren\x82"
              "e");
    EXPECT_EQ(host::printable_cp437("\x1b[A\x7f\x01"), "[A");
    EXPECT_EQ(host::printable_cp437("\xc3(\xff"
                                    "z"),
              "(z");  // broken bytes show nothing
    EXPECT_EQ(host::printable_cp437("\xe2\x95\x94\xe2\x98\xba"), "\xc9");  // ╔ yes, ☺ no
}

// The name editor with one paste among typed keys: the text in memory and on the screen.
TEST(NameEditorPaste, TypedTextCutAtTheFieldsLength) {
    constexpr std::uint16_t row = 8, column = 23;
    struct Case {
        const char* what;
        const char* start;
        std::uint16_t max_length;
        std::string paste;
        std::vector<Key> after;  // typed after the paste, before Enter
        const char* text;
    };
    for (const auto& [what, start, max_length, paste, after, text] : {
             Case{"controls dropped, Enter not taken", "Wr", 9, "Q\r\n\tx", {}, "WrQx"},
             Case{"cut at the length", "Wren", 9, "abcdefghijk", {}, "Wrenabcde"},
             Case{"full already", "Wrenabcde", 9, "xyz", {}, "Wrenabcde"},
             Case{"characters CP437 lacks",
                  "",
                  23,
                  "A\xe2\x82\xac\xe4\xb8\xad"
                  "B",
                  {},
                  "AB"},
             Case{"accented",
                  "",
                  23,
                  "Ren\xc3\xa9"
                  "e",
                  {},
                  "Ren\x82"
                  "e"},
             Case{"keys' bytes are text", "", 23, "\x1b[Ax\x7f", {}, "[Ax"},
             Case{"typing goes on", "", 9, "ab", {plain_key('c'), host::key_backspace}, "ab"},
             Case{"an empty paste", "Wren", 9, "", {}, "Wren"},
         }) {
        SCOPED_TRACE(what);
        const char* const first = start;  // named apart: a lambda takes no structured binding
        const std::uint16_t most = max_length;
        std::array<char, 24> buffer;
        buffer.fill('X');
        std::memcpy(buffer.data(), start, std::strlen(start) + 1);
        std::vector<Key> keys = {key_paste};
        keys.insert(keys.end(), after.begin(), after.end());
        keys.push_back(key_enter);
        auto run =
            test::run_scripted(keys,
                               [&] {
                                   screen::hide_cursor();
                                   screen::print_at(row, column, 0x5E, first);
                                   character::edit_text_field(buffer.data(), row, column, most);
                               },
                               {}, {}, {paste});
        ASSERT_FALSE(run.ran_out_of_keys);
        EXPECT_STREQ(buffer.data(), text);
        const std::string shown =
            std::string(text) + std::string(max_length - std::strlen(text), ' ');
        std::string cells;
        for (int i = 0; i < max_length; ++i) {
            cells += static_cast<char>(run.last_screen().at(row, column + i).character);
        }
        EXPECT_EQ(cells, shown);
        EXPECT_EQ(run.last_screen().cursor.column, column + static_cast<int>(std::strlen(text)));
    }
}

class PasteOnScreens : public ::testing::Test {
  protected:
    PasteOnScreens() {
        test::Bytes bytes = test::patterned_save();
        bytes[test::record::at(0, test::record::age)] = 27;
        test::put_field(bytes, test::record::at(0, test::record::nickname), "Aldo", 9);
        test::put_field(bytes, test::record::at(0, test::record::real_name), "Aldric", 23);
        test::write_file(temp_.inside("A.SAV"), bytes);
        saved_ = bytes;
    }
    test::TempDir temp_{test::TempDir::moves_in};
    test::Bytes saved_;
};

// The issue's own case: a paste of Q, a line break, a Tab and x into the nickname types "Qx",
// and the Tab sets no value; one u takes the whole edit back.
TEST_F(PasteOnScreens, APasteInTheNameEditorIsNoKey) {
    const std::vector<Key> keys = {key_right, key_enter,      key_enter, key_enter, key_paste,
                                   key_enter, plain_key('u'), key_paste, key_esc};
    const auto run = test::run_scripted(keys, flow::main, {}, {}, {"Q\n\tx", "\t\r"});
    ASSERT_TRUE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), keys.size() + 1);
    const auto& edited = frames[6].screen;  // after the paste and Enter
    EXPECT_EQ(test::row_text(edited, 8, 23, 9), "AldoQx   ");
    EXPECT_EQ(test::row_text(edited, 10, 23, 3), " 27");  // no Tab: the age as it was
    EXPECT_EQ(test::row_text(frames[7].screen, 8, 23, 9), "Aldo     ");  // undone whole
    // On the sheet itself a paste is nothing, its Tab and its Enter included.
    EXPECT_EQ(test::screen_dump(frames[8].screen), test::screen_dump(frames[7].screen));
    EXPECT_EQ(test::row_text(frames[9].screen, 13, 11, 13), " Esc to Quit ");  // Esc still ends it
    EXPECT_EQ(test::read_file(temp_.inside("A.SAV")), saved_);
}

// On the roster a paste of Enter's and Esc's bytes neither opens the sheet nor goes back.
TEST_F(PasteOnScreens, TheRosterIgnoresAPasteWhole) {
    const std::vector<Key> keys = {key_right, key_enter, key_paste, key_paste, host::key_down};
    const auto run = test::run_scripted(keys, flow::main, {}, {}, {"\r", "\x1b"});
    ASSERT_TRUE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), keys.size() + 1);
    EXPECT_EQ(test::row_text(frames[2].screen, 13, 11, 13), " Esc to Quit ");
    EXPECT_EQ(test::screen_dump(frames[3].screen), test::screen_dump(frames[2].screen));
    EXPECT_EQ(test::screen_dump(frames[4].screen), test::screen_dump(frames[2].screen));
    EXPECT_NE(test::screen_dump(frames[5].screen), test::screen_dump(frames[4].screen));  // Down
}

// The picker on a paste: a folder is listed as if walked into, a save is chosen, anything else
// changes nothing; the working directory is the start's again at the end.
TEST(PickerPaste, AFolderOrASaveOpensAnythingElseIsNothing) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("my saves/OLD");
    temp.make_file("my saves/CAMP.SAV");
    temp.make_file("my saves/notes.txt");
    temp.make_file("TOP.SAV");
    const std::string saves = temp.inside("my saves");
    const char sep = host::path_separator;
    struct Case {
        const char* what;
        std::string paste;
        std::string path;                 // chosen, or empty
        std::vector<std::string> listed;  // after the paste; none: the listing as it was
    };
    const std::vector<Case> cases = {
        {"a folder, quoted, with a line break", "'" + saves + "'\n", "",
         test::host_paths({"../", "CAMP.SAV", "OLD/"})},
        {"a relative folder", "my saves" + std::string(1, sep) + "OLD", "",
         test::host_paths({"../"})},
        {"a save", saves + sep + "CAMP.SAV", saves + sep + "CAMP.SAV", {}},
        {"a relative save", "TOP.SAV \r\n", temp.inside("TOP.SAV"), {}},
        {"a file of another kind", saves + sep + "notes.txt", "", {}},
        {"nothing there", saves + sep + "GONE.SAV", "", {}},
        {"two paths", saves + "\n" + saves, "", {}},
    };
    for (const auto& [what, paste, path, listed] : cases) {
        SCOPED_TRACE(what);
        screen::PickResult result{"?", -1, false};
        const auto run = test::run_scripted(
            {key_paste, key_esc},
            [&] {
                result =
                    screen::pick_file({8, 4, 12, 35, 0, 0x71, 0x70, 0x5E, true, "*.SAV", nullptr});
            },
            {}, {}, {paste});
        EXPECT_EQ(host::working_directory().value_or("(none)"), temp.inside());
        EXPECT_FALSE(run.ran_out_of_keys);
        if (!path.empty()) {
            EXPECT_EQ(result.state, screen::kit_ok);
            EXPECT_EQ(result.path, path);
            EXPECT_EQ(run.backend.keys_left(), 1u);
            continue;
        }
        EXPECT_EQ(result.state, screen::kit_escape);
        const auto frames = run.key_frames();
        ASSERT_EQ(frames.size(), 2u);
        if (listed.empty()) {
            EXPECT_EQ(test::screen_dump(frames[1].screen), test::screen_dump(frames[0].screen));
        } else {
            EXPECT_EQ(test::picker_names(frames[1].screen), listed);
        }
    }
}

}  // namespace
