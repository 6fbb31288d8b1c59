// Each folder puts its own state back as at the start of a run, for the next test's run: its
// run state struct whole, and each shared global it keeps beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "character/backup.h"
#include "character/backup_state.h"
#include "character/character_state.h"
#include "character/record.h"
#include "host/backend.h"
#include "host/console.h"
#include "host/host_state.h"
#include "host/mouse.h"
#include "host/paste.h"
#include "host/text_screen.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "screen/kit_state.h"

namespace {

// A backend whose run is ending, which run_ending() asks while it is installed.
class Ending : public host::Backend {
  public:
    std::uint8_t read_code() override { return 0x1B; }
    std::int64_t now_ms() override { return 0; }
    void sleep_until(std::int64_t) override {}
    void present(const host::TextScreen&) override {}
    // Always true, so the answer of run_ending() tells whether this backend is installed.
    bool ending() override { return true; }
};

TEST(Reset, TheHostForgetsTheScreenTheBackendTheDriverTheMouseAndThePaste) {
    Ending ending;
    // The backend is a local of this test, so the reset below must also take it out before the
    // test ends, or the host would be left with a pointer to a dead object.
    host::use_backend(&ending);
    ASSERT_TRUE(host::run_ending());
    // The unfinished sequence leaves the reader of escape sequences in the middle of one. If that
    // outlived the reset, the next run's first characters would be taken for its end.
    host::console_write("\x1b[1;31mA\x1b[4");  // a colour, a cell, a sequence half read
    host::set_mouse_event({host::MouseAction::wheel_down, 3, 4});
    host::mouse_off();
    host::set_pasted_text("pasted");
    // Both states must differ from fresh ones first, or the comparisons after the reset would pass
    // even if it did nothing.
    ASSERT_NE(host::host_state, host::HostState{});
    ASSERT_NE(host::text_screen, host::TextScreen{});
    host::reset_host();
    EXPECT_EQ(host::host_state, host::HostState{});
    EXPECT_EQ(host::text_screen, host::TextScreen{});
    EXPECT_FALSE(host::run_ending()) << "the backend is still installed";
}

TEST(Reset, TheKitForgetsItsWindowsKeysAndLastPick) {
    // Starts from a known state, whatever an earlier test left open or set.
    screen::reset_kit();
    ASSERT_EQ(screen::open_window(1, 1, 3, 3, 0, 0x07, 0x07), 1);
    // Comes after the window is opened, since with no memory allowed opening one is expected to
    // fail.
    screen::limit_window_memory(0);
    screen::hide_cursor();
    screen::kit_state.lost_start = "/gone";
    ASSERT_NE(screen::kit_state, screen::KitState{});
    // These three globals lie outside kit_state, so the comparison of the whole struct does not
    // cover them; each is set and checked on its own.
    screen::kit_error = screen::kit_escape;
    screen::key_code = 0x48;
    screen::key_extended = 1;
    screen::reset_kit();
    EXPECT_EQ(screen::kit_state, screen::KitState{});
    EXPECT_EQ(screen::kit_error, screen::kit_ok);
    EXPECT_EQ(screen::key_code, 0);
    EXPECT_EQ(screen::key_extended, 0);
    // Shows by use that the limit of 0 is gone, and the reset after it clears away the window
    // opened here.
    EXPECT_EQ(screen::open_window(1, 1, 3, 3, 0, 0x07, 0x07), 1) << "memory no longer short";
    screen::reset_kit();
}

TEST(Reset, TheCharacterStateForgetsTheFileAndTheMember) {
    character::save_path = "/somewhere/PARTY.SAV";
    character::party_slot = 3;
    character::character_fields.fill(99);
    // One character in each name is enough, as the whole arrays are compared with zeros after the
    // reset.
    character::nickname[0] = 'N';
    character::real_name[0] = 'R';
    character::character_state.loaded.known = true;
    character::character_state.loaded.bytes.fill(7);
    character::character_state.sheet_row = 5;
    // Set to false because true is the value at the start of a run: the reset has to turn it back
    // on.
    character::backups_enabled = false;
    character::backup_state.copies["/somewhere/PARTY.SAV"] = {{1, 2}, "saves-0", "PARTY.SAV", true};
    character::reset_character_state();
    EXPECT_TRUE(character::save_path.empty());
    EXPECT_EQ(character::party_slot, 0);
    EXPECT_EQ(character::character_fields, character::CharacterFields{});
    EXPECT_EQ(character::nickname, (std::array<char, 10>{}));
    EXPECT_EQ(character::real_name, (std::array<char, 24>{}));
    EXPECT_EQ(character::character_state, character::CharacterState{});
    EXPECT_EQ(character::backup_state, character::BackupState{});
    EXPECT_TRUE(character::backups_enabled) << "the name the options set is the state's";
}

// Run state kept anywhere but in the structs above and the shared globals beside them would
// outlive a reset: no file of src/ below fenedit.cpp defines a variable of its own that can
// change, but for those below, which belong to no run.
struct KeptApart {
    // The file is a bare name without its folder, as the scan below compares only the last part of
    // each path.
    std::string file, name;
    const char* why;
};
// The sources are read as text, not compiled, so the entries for Windows and POSIX files are both
// looked for on every system.
const std::vector<KeptApart> kept_apart = {
    {"directory_service.cpp", "current",
     "the directory services a test puts in the system's place, for as long as its guard lives, "
     "across the runs inside it"},
    {"directory_posix.cpp", "posix_service", "the system's directory services: no members"},
    {"directory_windows.cpp", "windows_service", "the system's directory services: no members"},
    {"save_in_progress.cpp", "saves",
     "counts the saves under way, each while its SaveInProgress lives; atomic, since the "
     "console's control handler reads it on its own thread"},
    {"tty.cpp", "tty",
     "the terminal as found and as set, which the signal and crash handlers put back at any "
     "moment; undone by the tty itself on every way out"},
    {"save_file_posix.cpp", "save_file_calls",
     "the system's calls, which a test swaps for failing ones around its runs and puts back"},
    {"save_file_windows.cpp", "save_file_calls",
     "the system's calls, which a test swaps for failing ones around its runs and puts back"},
};
// The console as found, given back by the control handler's thread and every way out.
const std::vector<std::string> console_as_found = {"input",
                                                   "users_buffer",
                                                   "own_buffer",
                                                   "stop_event",
                                                   "saved_input_mode",
                                                   "saved_input_code_page",
                                                   "saved_output_code_page",
                                                   "saved_buffer",
                                                   "saved_cursor",
                                                   "saved_cells",
                                                   "taken",
                                                   "previous_terminate"};

TEST(Reset, NoOtherRunStateInSrc) {
    // Matched by the variable's name alone, in whatever file it is defined, unlike the list of
    // those kept apart, which ties each name to its file.
    const std::set<std::string> reset_here = {
        "host_state",       "text_screen",     "kit_state",   "kit_error",  "key_code",
        "key_extended",     "character_state", "save_path",   "party_slot", "nickname",
        "character_fields", "real_name",       "backup_state"};
    // Each entry starts as not found and is marked when the scan meets its definition.
    std::map<std::pair<std::string, std::string>, bool> apart;
    for (const KeptApart& kept : kept_apart) apart[{kept.file, kept.name}] = false;
    for (const std::string& name : console_as_found) apart[{"console_state.cpp", name}] = false;
    // A definition at namespace scope (not indented) with no const: a type without parentheses,
    // a name, maybe a size, maybe an initializer. A reference holds no state of its own.
    const std::regex global(
        R"re(^(?:static\s+)?(?!(?:const|constexpr|inline|extern|using|typedef|return|namespace|template|struct|class|enum|friend)\b)[A-Za-z_][\w:<>, ]*[\s*]+([a-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:=.*|\{.*)?(?:;|\{)\s*(?://.*)?$)re");
    // An indented static that can change, with no parenthesis before its semicolon: "static int
    // count = 0;" is caught, while "static int next();" and "static const int size = 3;" are not.
    const std::regex local_static(R"re(^\s+static\s+(?!const|constexpr)[^(]*;)re");
    const std::filesystem::path src = std::filesystem::path(FENEDIT_SOURCE_DIR) / "src";
    int files = 0;
    // Each folder is read without its subfolders, which is why host/terminal and host/windows are
    // named beside host. A new folder has to be added here to be checked.
    for (const char* folder :
         {"host", "host/terminal", "host/windows", "screen", "character", "flow", "commands"}) {
        for (const auto& entry : std::filesystem::directory_iterator(src / folder)) {
            // Passes over the subfolders that the iterator also returns, such as terminal inside
            // host.
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                const std::string where = name + ":" + std::to_string(number) + ": " + line;
                if (std::regex_search(line, match, global)) {
                    // The key holds file and name, so "tty" is accepted in tty.cpp, but a variable
                    // of that name in another file goes to the check against the reset list and
                    // fails.
                    const auto kept = apart.find({name, match[1]});
                    if (kept != apart.end()) {
                        kept->second = true;
                    } else {
                        EXPECT_TRUE(reset_here.contains(match[1])) << where;
                    }
                }
                // A static inside a function has no list of exceptions: no reset could reach it
                // from outside.
                EXPECT_FALSE(std::regex_search(line, local_static)) << where;
            }
        }
    }
    // Without a floor on the number of files, a scan that met next to nothing would find no stray
    // variables and seem to pass.
    EXPECT_GT(files, 100) << "the sources were not found under " << src;
    // The check in the other direction: an entry whose variable was renamed, moved or removed
    // fails, so the list cannot go on excusing a name that no longer exists.
    for (const auto& [where, found] : apart) {
        EXPECT_TRUE(found) << where.first << " no longer keeps " << where.second
                           << ": drop it from the list";
    }
}

}  // namespace
