// fenedit.exe under wine in tmux: the picker on a drive of its own with Windows paths, the
// roster, the sheet, a save checked byte by byte, and the console given back as it was; the
// user's Quick Edit and code page; names from the command line; the commands' text; the keys
// beyond the screens' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "e2e/terminal_screen.h"
#include "e2e/tmux_session.h"
#include "support/temp_directory.h"
#include "wine_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using wine::bytes_of;
using wine::first_start;
using wine::on_drive_z;

constexpr long record_start = 411, record_size = 554;

// A folder as a drive of its own in the wine prefix, for the test's life.
class Drive {
  public:
    Drive(const fs::path& prefix, const fs::path& folder) {
        for (char c = 'k'; c < 'z'; ++c) {
            const fs::path link = prefix / "dosdevices" / (std::string(1, c) + ":");
            std::error_code taken;
            fs::create_directory_symlink(folder, link, taken);
            if (!taken) {
                link_ = link;
                letter_ = static_cast<char>(c - 'a' + 'A');
                return;
            }
        }
    }
    ~Drive() {
        std::error_code ignored;
        if (!link_.empty()) fs::remove(link_, ignored);
    }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;
    char letter() const { return letter_; }

  private:
    fs::path link_;
    char letter_ = 0;
};

// The text of the cells in the highlight bar's colours (0x5E) on the rows given.
std::string bar_text(const test::TerminalModel& screen, int first_row, int last_row) {
    std::string text;
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            if (e2e::pc_attribute(screen.at(row, column)) == 0x5E) {
                text += screen.row_text(row, column, 1);
            }
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The backup copies of PARTY1.SAV in the prefix's %LOCALAPPDATA%\fenedit\backups, in the
// backups folder of its folder of saves, FEN.
std::vector<fs::path> backup_copies(const fs::path& prefix) {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::recursive_directory_iterator(prefix / "drive_c" / "users")) {
        const fs::path& path = entry.path();
        const fs::path backups = path.parent_path().parent_path();
        if (backups.filename() == "backups" && backups.parent_path().filename() == "fenedit" &&
            path.parent_path().filename().string().starts_with("FEN-") &&
            path.filename().string().starts_with("PARTY1.SAV.")) {
            copies.push_back(path);
        }
    }
    return copies;
}

std::string picker_rows(const test::TerminalModel& screen) {
    return screen.row_text(9) + "\n" + screen.row_text(10) + "\n" + screen.row_text(11);
}

TEST(WineConsole, PickerRosterSheetAndSaveOnADriveThenTheConsoleAsItWas) {
    const fs::path prefix = wine::prefix();
    ASSERT_FALSE(prefix.empty()) << "no wine prefix: run this through ctest --preset windows";
    const test::TempDir root;
    const fs::path saves = root.path / "GAMES" / "FEN";
    fs::create_directories(saves);
    const Drive drive(prefix, root.path);
    ASSERT_NE(drive.letter(), 0) << "no free drive letter in " << prefix;
    const std::string letter(1, drive.letter());

    const e2e::ProcessResult made = wine::make_samples(letter + ":\\GAMES\\FEN");
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const std::string before = bytes_of(saves / "PARTY1.SAV");
    ASSERT_GT(before.size(), static_cast<std::size_t>(record_start + 2 * record_size));
    const std::vector<fs::path> copies_before = backup_copies(prefix);

    // cmd prints a line, starts fenedit on the drive, and after it a second line: the first
    // must still stand where it was, and the second come right below it.
    auto options = e2e::session_options({WINE_RUN, "cmd", "/c",
                                         "echo marker-line&& " + letter + ":&& cd \\GAMES\\FEN&& " +
                                             on_drive_z(FENEDIT_EXE) + "&& echo after-run"},
                                        root.path);
    e2e::TmuxSession session(options);

    ASSERT_TRUE(session.wait_for_text(" " + letter + ":\\GAMES\\FEN\\*.SAV ", first_start))
        << session.capture_text();
    auto screen = session.capture();
    EXPECT_EQ(bar_text(screen, 9, 11), "..\\");
    EXPECT_NE(picker_rows(screen).find("OLD\\"), std::string::npos) << picker_rows(screen);
    EXPECT_NE(picker_rows(screen).find("PARTY1.SAV"), std::string::npos) << picker_rows(screen);

    // Up the parent entries to the drive's root, which has none.
    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for_text(" " + letter + ":\\GAMES\\*.SAV ")) << session.capture_text();
    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for_text(" " + letter + ":\\*.SAV ")) << session.capture_text();
    screen = session.capture();
    EXPECT_EQ(bar_text(screen, 9, 11), "GAMES\\");
    EXPECT_EQ(picker_rows(screen).find("..\\"), std::string::npos) << picker_rows(screen);

    // Back down, and to the file by its first letter.
    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for_text(" " + letter + ":\\GAMES\\*.SAV ")) << session.capture_text();
    session.send_keys({"Right", "Enter"});
    ASSERT_TRUE(session.wait_for_text(" " + letter + ":\\GAMES\\FEN\\*.SAV "))
        << session.capture_text();
    session.send_text("p");
    ASSERT_TRUE(session.wait_until([](const test::TerminalModel& s) {
        return bar_text(s, 9, 11) == "PARTY1.SAV";
    })) << session.capture_text();

    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for_text("Esc to Quit")) << session.capture_text();
    session.send_keys({"Down"});
    ASSERT_TRUE(session.wait_until([](const test::TerminalModel& s) {
        return bar_text(s, 9, 12).find("Maren Tallowby") != std::string::npos;
    })) << session.capture_text();

    // The sheet of member 1: Age one up, then F10.
    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for_text("F10 to save and quit")) << session.capture_text();
    const auto age = static_cast<unsigned char>(before[record_start + record_size]);
    session.send_keys({"Down", "Down", "Right"});
    ASSERT_TRUE(session.wait_until([&](const test::TerminalModel& s) {
        const std::string bar = bar_text(s, 8, 24);
        return bar.find(std::to_string(age + 1)) != std::string::npos;
    })) << session.capture_text();
    session.send_keys({"F10"});
    ASSERT_TRUE(session.wait_for_text("Esc to Quit")) << session.capture_text();

    std::string expected = before;
    expected[record_start + record_size] = static_cast<char>(age + 1);
    const std::string after = bytes_of(saves / "PARTY1.SAV");
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i], expected[i]) << "PARTY1.SAV differs at byte " << i;
    }

    // Before its first save the file was copied, as it was, into %LOCALAPPDATA%; a run of this
    // test before it, in the same prefix, left its own.
    std::vector<fs::path> copies;
    for (const fs::path& path : backup_copies(prefix)) {
        if (std::find(copies_before.begin(), copies_before.end(), path) == copies_before.end()) {
            copies.push_back(path);
        }
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(bytes_of(copies[0]), before) << copies[0];

    // Esc twice and a key: the console is as it was before fenedit started.
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text(" " + letter + ":\\GAMES\\FEN\\*.SAV "))
        << session.capture_text();
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Finished with editing characters."))
        << session.capture_text();
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();
    EXPECT_EQ(session.exit_status(), 0);
    screen = session.capture();
    EXPECT_EQ(screen.row_text(0).substr(0, 12), "marker-line ");
    EXPECT_EQ(screen.row_text(1).substr(0, 10), "after-run ");
    for (int row = 2; row < screen.rows(); ++row) {
        EXPECT_EQ(screen.row_text(row).find_first_not_of(' '), std::string::npos)
            << "row " << row << ": " << screen.row_text(row);
    }
}

// Wine's console on a terminal leaves the terminal's Ctrl+C a signal to the whole foreground
// process group, which wine raises as the console's Ctrl+C event in every program there (cmd
// too, which then reads the console itself) and which also ends the shell that tmux_session
// waits on for the exit status. So this one runs fenedit alone and sees it end by its screen.
TEST(WineConsole, CtrlCIsAKeyAndEndsNothing) {
    const wine::SampleSaves saves;
    ASSERT_EQ(saves.problem(), "");
    e2e::TmuxSession session(saves.fenedit_session());
    // The title is the folder's path, cut to the window however long $TMPDIR makes it: the bar
    // on the parent entry shows the picker.
    ASSERT_TRUE(session.wait_until(
        [](const test::TerminalModel& s) { return bar_text(s, 9, 11) == "..\\"; }, first_start))
        << session.capture_text();
    session.send_keys({"C-c"});
    session.send_keys({"Right"});
    ASSERT_TRUE(session.wait_until([](const test::TerminalModel& s) {
        return bar_text(s, 9, 11) == "OLD\\";
    })) << session.capture_text();
    EXPECT_FALSE(session.has_exited());
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Finished with editing characters."))
        << session.capture_text();
    session.send_keys({"x"});
    EXPECT_TRUE(session.wait_until([](const test::TerminalModel& s) {
        for (int row = 0; row < s.rows(); ++row) {
            if (s.row_text(row).find_first_not_of(' ') != std::string::npos) return false;
        }
        return true;
    })) << "the console is not given back blank, as wine started it:\n"
        << session.capture_text();
}

// A console of 80 x 24 shows the screen from its second row, as a terminal does; one column
// fewer shows the too-small line, whose Esc ends the run. Wine's console on a terminal takes its
// size at the start only, so each size is a run of its own.
TEST(WineConsole, TwentyFourRowsShowTheScreenAndOneColumnFewerQuitsOnEsc) {
    const wine::SampleSaves saves;
    ASSERT_EQ(saves.problem(), "");
    auto options = saves.fenedit_session();
    options.rows = 24;
    {
        e2e::TmuxSession session(options);
        // The picker's top border and bar, one row up from where 25 rows show them.
        ASSERT_TRUE(session.wait_until(
            [](const test::TerminalModel& s) {
                return s.row_text(7).starts_with("    ┌") && bar_text(s, 8, 10) == "..\\";
            },
            first_start))
            << session.capture_text();
        EXPECT_EQ(session.last_screen().row_text(0).find("too small"), std::string::npos);
        session.send_keys({"Escape"});
        ASSERT_TRUE(session.wait_for_text("Hit a key to continue")) << session.capture_text();
        EXPECT_NE(session.last_screen().row_text(23).find("Hit a key"), std::string::npos);
        session.send_keys({"x"});
        ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();
    }
    options.columns = 79;
    e2e::TmuxSession session(options);
    ASSERT_TRUE(session.wait_for_text(
        "Window too small (79 x 24): fenedit needs 80 x 24; Esc quits", first_start))
        << session.capture_text();
    session.send_keys({"Enter", "q"});  // nothing to take them
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();
    EXPECT_EQ(session.exit_status(), 0);
}

// What wine_helper saw of the console while fenedit ran: its "during" and "after" lines.
std::vector<std::string> console_states(const fs::path& out) {
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool shows_picker(const test::TerminalModel& s) {
    return s.row_text(8).starts_with("    ┌") && bar_text(s, 9, 11) == "..\\";
}

// The user's console has Quick Edit on (0x1F7, as Windows sets it) and code page 1252, 850,
// 65001 or 437. While the screens run they draw in 437 and take the mouse, unless it is left to the
// console, which then keeps Quick Edit for selecting text; at the end the user's mode and code page
// are back.
TEST(WineConsole, TheUsersQuickEditAndCodePageWhileTheScreensRunAndAfter) {
    const wine::SampleSaves saves;
    ASSERT_EQ(saves.problem(), "");
    struct Case {
        const char* what;
        std::vector<std::string> arguments, environment;
        std::string code_page;
        const char* during;
    };
    for (const auto& [what, arguments, environment, code_page, during] : {
             Case{"the mouse", {}, {}, "1252", "during 0x00B8 437"},
             Case{"--no-mouse", {"--no-mouse"}, {}, "1252", "during 0x00E8 437"},
             Case{"FENEDIT_MOUSE=0", {}, {"FENEDIT_MOUSE=0"}, "850", "during 0x00E8 437"},
             Case{"UTF-8", {}, {}, "65001", "during 0x00B8 437"},
             Case{"437 already", {}, {}, "437", "during 0x00B8 437"},
         }) {
        SCOPED_TRACE(std::string(what) + " from code page " + code_page);
        const fs::path out = saves.path() / "states.txt";
        std::vector<std::string> command = {
            WINE_RUN,        WINE_HELPER_EXE,        "console", "1F7", code_page,
            on_drive_z(out), on_drive_z(FENEDIT_EXE)};
        command.insert(command.end(), arguments.begin(), arguments.end());
        auto options = e2e::session_options(command, saves.path());
        options.environment = environment;
        e2e::TmuxSession session(options);
        ASSERT_TRUE(session.wait_until(shows_picker, first_start)) << session.capture_text();
        EXPECT_NE(session.last_screen().row_text(10).find("PARTY1.SAV"), std::string::npos)
            << session.capture_text();
        session.send_keys({"Escape"});
        ASSERT_TRUE(session.wait_for_text("Finished with editing characters."))
            << session.capture_text();
        session.send_keys({"x"});
        ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();
        EXPECT_EQ(session.exit_status(), 0);
        const std::vector<std::string> states = console_states(out);
        ASSERT_GE(states.size(), 2u) << out;
        EXPECT_NE(std::find(states.begin(), states.end(), during), states.end())
            << testing::PrintToString(states);
        EXPECT_EQ(states.back(), "after 0x01F7 " + code_page);
        fs::remove(out);
    }
}

// A folder and a file whose names the ANSI code page cannot hold, named on the command line.
TEST(WineConsole, AFolderOrFileOfAnyNameFromTheCommandLine) {
    ASSERT_FALSE(wine::prefix().empty())
        << "no wine prefix: run this through ctest --preset windows";
    const test::TempDir root;
    const fs::path folder = root.path / "Сохранения";
    fs::create_directory(folder);
    // make_samples takes an ANSI name: the samples are made beside the folder and moved in.
    const e2e::ProcessResult made = e2e::run_process(
        {WINE_RUN, MAKE_SAMPLES_EXE, on_drive_z(root.path)}, {{}, {}, first_start});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    for (const char* name : {"PARTY1.SAV", "PARTY2.SAV"})
        fs::rename(root.path / name, folder / name);
    fs::copy_file(folder / "PARTY1.SAV", folder / "ПАРТИЯ1.SAV");
    fs::copy_file(folder / "PARTY2.SAV", folder / "😀.SAV");
    {
        e2e::TmuxSession session(
            e2e::session_options({WINE_RUN, FENEDIT_EXE, "Сохранения"}, root.path));
        ASSERT_TRUE(session.wait_until(shows_picker, first_start)) << session.capture_text();
        EXPECT_NE(picker_rows(session.last_screen()).find("PARTY1.SAV"), std::string::npos)
            << session.capture_text();
        session.send_keys({"Escape"});
        ASSERT_TRUE(session.wait_for_text("Finished with editing characters."))
            << session.capture_text();
        session.send_keys({"x"});
        ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();
        EXPECT_EQ(session.exit_status(), 0);
    }
    struct Case {
        std::string argument;
        fs::path working_dir;
        const char* first_member;
    };
    for (const auto& [argument, working_dir, first_member] : {
             Case{"Сохранения\\ПАРТИЯ1.SAV", root.path, "Aldric Fenwood"},
             Case{on_drive_z(folder / "😀.SAV"), root.path, "Renée Marlowe"},
             Case{"PARTY2.SAV", folder, "Renée Marlowe"},  // inside that folder
         }) {
        SCOPED_TRACE(argument);
        e2e::TmuxSession session(
            e2e::session_options({WINE_RUN, FENEDIT_EXE, argument}, working_dir));
        ASSERT_TRUE(session.wait_for_text("Esc to Quit", first_start)) << session.capture_text();
        EXPECT_TRUE(session.wait_for_text(first_member)) << session.capture_text();
        session.send_keys({"Escape"});
        ASSERT_TRUE(session.wait_until(shows_picker)) << session.capture_text();
        session.send_keys({"Escape"});
        ASSERT_TRUE(session.wait_for_text("Finished with editing characters."))
            << session.capture_text();
        session.send_keys({"x"});
        ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();
    }
}

// FILE held by another program that lets others only read it: the screens say it is in use,
// and the picker of its folder follows.
TEST(WineConsole, AFileHeldByAnotherProgramIsSaidToBeInUse) {
    const wine::SampleSaves saves;
    ASSERT_EQ(saves.problem(), "");
    const std::string before = bytes_of(saves.path() / "PARTY1.SAV");
    e2e::TmuxSession session(e2e::session_options(
        {WINE_RUN, WINE_HELPER_EXE, "hold", "read", on_drive_z(saves.path() / "PARTY1.SAV"),
         on_drive_z(FENEDIT_EXE), "PARTY1.SAV"},
        saves.path()));
    ASSERT_TRUE(session.wait_for_text("Cannot use PARTY1.SAV", first_start))
        << session.capture_text();
    const test::TerminalModel& screen = session.last_screen();
    EXPECT_EQ(screen.row_text(10, 5, 28), "It is in use by another     ") << session.capture_text();
    EXPECT_EQ(screen.row_text(11, 5, 28), "program.                    ") << session.capture_text();
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_until(shows_picker)) << session.capture_text();
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Finished with editing characters."))
        << session.capture_text();
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();
    EXPECT_EQ(bytes_of(saves.path() / "PARTY1.SAV"), before);
}

// The commands' text on a console is the same under code pages 437 and 1252.
TEST(WineConsole, TheCommandsTextOnTheConsoleWhateverItsCodePage) {
    const wine::SampleSaves saves;
    ASSERT_EQ(saves.problem(), "");
    const std::string get = on_drive_z(FENEDIT_EXE) + " get PARTY2.SAV 1 real_name";
    e2e::TmuxSession session(e2e::session_options(
        {WINE_RUN, "cmd", "/c",
         "chcp 437 >nul&& " + get + "&& chcp 1252 >nul&& " + get + "&& chcp 65001 >nul&& " + get},
        saves.path()));
    ASSERT_TRUE(session.wait_for_exit(first_start)) << session.capture_text();
    EXPECT_EQ(session.exit_status(), 0);
    const test::TerminalModel screen = session.capture();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(screen.row_text(row, 0, 14), "Renée Marlowe ") << session.capture_text();
    }
}

// The keys beyond the screens' own on the Windows console: F1's help window and a key closing
// it, the roster's c and v with its question, and u taking a step back on the sheet.
TEST(WineConsole, HelpCopyAndUndo) {
    const wine::SampleSaves saves;
    ASSERT_EQ(saves.problem(), "");
    const std::string before = bytes_of(saves.path() / "PARTY1.SAV");
    e2e::TmuxSession session(e2e::session_options({WINE_RUN, FENEDIT_EXE}, saves.path()));
    ASSERT_TRUE(session.wait_until(
        [](const test::TerminalModel& s) { return bar_text(s, 9, 11) == "..\\"; }, first_start))
        << session.capture_text();

    session.send_keys({"F1"});
    ASSERT_TRUE(session.wait_for_text("Keys of the file picker")) << session.capture_text();
    session.send_keys({"Enter"});  // closes it, opens nothing
    ASSERT_TRUE(session.wait_until([](const test::TerminalModel& s) {
        return !s.contains("Keys of the file picker") && bar_text(s, 9, 11) == "..\\";
    })) << session.capture_text();

    session.send_keys({"Down", "Enter"});  // PARTY1.SAV
    ASSERT_TRUE(session.wait_for_text("Esc to Quit")) << session.capture_text();
    session.send_text("c");
    ASSERT_TRUE(session.wait_for_text("Copied:")) << session.capture_text();
    session.send_text("x");
    session.send_keys({"Down", "Down"});
    session.send_text("v");
    ASSERT_TRUE(session.wait_for_text("with the copy of")) << session.capture_text();
    session.send_text("y");
    ASSERT_TRUE(session.wait_until([](const test::TerminalModel& s) {
        return bar_text(s, 9, 12).find("Aldric Fenwood") != std::string::npos &&
               !s.contains("Saving stats");
    })) << session.capture_text();

    // The sheet of the copy: two steps up, u and Alt+Backspace take them back, Ctrl+Y puts
    // one back and u takes it again.
    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for_text("F10 to save and quit")) << session.capture_text();
    const auto age = static_cast<unsigned char>(before[record_start]);
    const auto age_shown = [&](int value) {
        return session.wait_until([&](const test::TerminalModel& s) {
            return bar_text(s, 8, 24).find(std::to_string(value)) != std::string::npos;
        });
    };
    session.send_keys({"Down", "Down", "Right", "Right"});
    ASSERT_TRUE(age_shown(age + 2)) << session.capture_text();
    session.send_text("u");
    ASSERT_TRUE(age_shown(age + 1)) << session.capture_text();
    session.send_keys({"M-BSpace"});
    ASSERT_TRUE(age_shown(age)) << session.capture_text();
    session.send_keys({"C-y"});
    ASSERT_TRUE(age_shown(age + 1)) << session.capture_text();
    session.send_text("u");
    ASSERT_TRUE(age_shown(age)) << session.capture_text();
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Esc to Quit")) << session.capture_text();
    session.send_keys({"Escape"});
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Hit a key to continue")) << session.capture_text();
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_exit(30s)) << session.capture_text();

    // Member 2 holds member 0's fields; the rest of the file is as it was.
    const std::string after = bytes_of(saves.path() / "PARTY1.SAV");
    ASSERT_EQ(after.size(), before.size());
    const long from = record_start, to = record_start + 2 * record_size;
    for (long i = 0; i < static_cast<long>(after.size()); ++i) {
        const long in_record = i - to;
        const bool written =
            in_record == 0 || in_record == 5 || (in_record >= 19 && in_record < 42) ||
            (in_record >= 44 && in_record < 53) || (in_record >= 75 && in_record < 108);
        const long source =
            in_record >= 82 && in_record < 89 ? from + in_record - 7 : from + in_record;
        const char want = written ? before[static_cast<std::size_t>(source)]
                                  : before[static_cast<std::size_t>(i)];
        ASSERT_EQ(after[static_cast<std::size_t>(i)], want) << "PARTY1.SAV byte " << i;
    }
}

}  // namespace
