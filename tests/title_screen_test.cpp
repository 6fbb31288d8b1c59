// The title and key-help screen as the user sees it, alone and as the backdrop of the windows
// and the closing prompt drawn over it.
#include "flow/title_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "flow/program.h"
#include "host/console.h"
#include "host/text_screen.h"
#include "screen/kit.h"
#include "support/scripted_run.h"

namespace {

using host::text_screen;

// One row of the expected screen: its text, and its attributes as runs ("01*7 0F*8").
struct GoldenRow {
    // UTF-8 text for 80 cells; a line-drawing character takes several bytes, so the byte length is
    // no column count.
    std::string_view text;
    // Each run is two hex digits and a repeat count, and the counts of a row must add up to 80.
    std::string_view attributes;
};

constexpr std::string_view blank_row =
    "                                                                                ";

// clang-format off
constexpr std::array<GoldenRow, 25> title_golden = {{
    {"────────────────────────────────────────────────────────────────────────────────",
     "01*80"},
    {"───────████████──████████──████────██───────────────────────────────────────────",
     "01*7 0F*8 01*2 0F*8 01*2 0F*4 01*4 0F*2 01*43"},
    {"───────██────────██────────██─██───██─────────── K · O · B · A · L · T · S ─────",
     "01*7 0F*2 01*8 0F*2 01*8 0F*2 01*1 0F*2 01*3 0F*2 01*12 "
     "08*2 07*2 08*2 07*2 08*2 07*2 08*2 07*2 08*2 07*2 08*2 07*2 08*2 01*5"},
    {"───────██████────██████────██──██──██───────────────────────────────────────────",
     "01*7 17*6 01*4 17*6 01*4 17*2 01*2 17*2 01*2 17*2 01*43"},
    {"───────▄▄────────▄▄▄▄▄▄▄▄──▄▄───▄▄─▄▄───────── M · E · R · I · D · Y · N · E ───",
     "01*7 78*2 01*8 78*2 08*6 01*2 78*2 01*3 78*2 01*1 78*2 01*10 "
     "08*2 07*2 08*2 07*2 08*2 07*2 08*2 07*2 08*2 07*2 08*2 07*2 08*2 07*2 08*2 01*3"},
    {"───────▀▀────────▀▀▀▀▀▀▀▀──▀▀────▀▀▀▀───────────────────────────────────────────",
     "01*7 18*2 01*8 18*8 01*2 18*2 01*4 18*4 01*43"},
    {"───────────────────────────────── Fenmarrow Character editor · version 1.0.0 ───",
     "01*33 0C*11 07*16 08*16 01*4"},
    {blank_row, "07*80"},
    {"                                     ┌  Keys while editing  ────────────┐       ",
     "07*37 17*2 77*1 70*19 10*1 17*13 07*7"},
    {"                                     │ ◄──┘  · Edit character name      │       ",
     "07*37 17*2 1F*6 1E*2 1B*25 17*1 07*7"},
    {"                                     │ ↑ ↓   · Move bar up/down 1 line  │       ",
     "07*37 17*2 1F*6 1E*2 1B*25 17*1 07*7"},
    {"                                     │ ◄─ ─► · Decrement/increment by 1 │       ",
     "07*37 17*2 1F*6 1E*2 1B*25 17*1 07*7"},
    {"                                     │ PgUp  · Increment by 10          │       ",
     "07*37 17*2 1F*6 1E*2 1B*25 17*1 07*7"},
    {"                                     │ PgDn  · Decrement by 10          │       ",
     "07*37 17*2 1F*6 1E*2 1B*25 17*1 07*7"},
    {"                                     │ Tab   · Maximize all values      │       ",
     "07*37 17*2 1F*6 1E*2 1B*25 17*1 07*7"},
    {"                                     └──────────────────────────────────┘       ",
     "07*37 17*36 07*7"},
    {blank_row, "07*80"}, {blank_row, "07*80"}, {blank_row, "07*80"},
    {blank_row, "07*80"}, {blank_row, "07*80"}, {blank_row, "07*80"},
    {blank_row, "07*80"}, {blank_row, "07*80"}, {blank_row, "07*80"},
}};
// clang-format on

// "01*3 0F*2" as screen_dump writes attributes: "0101010F0F".
std::string expand_runs(std::string_view runs) {
    // Cuts one run off the front per pass. For "0F*8 01*2" the star is at 2 and the run ends at 4,
    // so the count is 8 and "0F" is appended eight times.
    std::string hex;
    while (!runs.empty()) {
        const auto star = runs.find('*');
        // The last run has no blank after it; find then gives npos, which the minimum turns into
        // the end of the string.
        const auto end = std::min(runs.find(' '), runs.size());
        const int count = std::stoi(std::string(runs.substr(star + 1, end - star - 1)));
        for (int i = 0; i < count; ++i) hex += runs.substr(0, star);
        // Skips the blank as well. After the last run end + 1 would lie past the end, and
        // remove_prefix must not be given more than the size.
        runs.remove_prefix(std::min(end + 1, runs.size()));
    }
    return hex;
}

// Puts the text rows first and the attribute rows after them, the order expect_screen relies on
// when it labels a differing line.
template <std::size_t rows>
std::string golden_dump(const std::array<GoldenRow, rows>& golden) {
    std::string dump;
    for (const auto& row : golden) dump += std::string(row.text) + "\n";
    for (const auto& row : golden) dump += expand_runs(row.attributes) + "\n";
    return dump;
}

// Compares line by line so that a failure names the line: 25 of text, then 25 of attributes.
void expect_screen(const host::TextScreen& screen, const std::string& golden) {
    std::istringstream actual_lines(test::screen_dump(screen));
    std::istringstream golden_lines(golden);
    std::string actual_line;
    std::string golden_line;
    for (int line = 0; std::getline(golden_lines, golden_line); ++line) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks still run.
        ASSERT_TRUE(std::getline(actual_lines, actual_line));
        EXPECT_EQ(actual_line, golden_line) << (line < host::screen_rows ? "text" : "attributes")
                                            << " of row " << line % host::screen_rows;
    }
    // The dump must end with the golden text; surplus lines are a failure too.
    EXPECT_FALSE(std::getline(actual_lines, actual_line));
}

// text_screen is shared by the tests, so the machine is reset before drawing and nothing from an
// earlier test shows through.
void draw_title() {
    test::reset_machine();
    flow::show_title_screen();
}

TEST(TitleScreen, DrawsTheBackdropCellForCell) {
    draw_title();
    expect_screen(text_screen, golden_dump(title_golden));
    EXPECT_FALSE(text_screen.cursor.visible);
    // The box's bottom edge fills columns 37 to 72 of row 15, which puts the cursor at column 73.
    EXPECT_EQ(text_screen.cursor.row, 15);  // just after the box's last corner
    EXPECT_EQ(text_screen.cursor.column, 73);
    EXPECT_EQ(host::console_attribute(), 0x07);
}

TEST(TitleScreen, KeyGlyphsCoverTheBlanksBeforeEachStepBack) {
    draw_title();
    // The glyph texts are padded to six cells starting at column 39, so a blank left unpainted or
    // in another colour fails as well.
    for (auto [row, glyphs] : {
             std::pair{9, "◄──┘  "},
             std::pair{10, "↑ ↓   "},
             std::pair{11, "◄─ ─► "},
         }) {
        EXPECT_EQ(test::row_text(text_screen, row, 39, 6), glyphs) << "row " << row;
        EXPECT_EQ(test::row_attribute(text_screen, row, 39, 6), 0x1F) << "row " << row;
    }
}

TEST(TitleScreen, TitleStandsOverTheCaptionRowsRule) {
    draw_title();
    EXPECT_EQ(test::row_text(text_screen, 6, 33, 11), " Fenmarrow ");
    EXPECT_EQ(test::row_attribute(text_screen, 6, 33, 11), 0x0C);

    // Had the caption row's rule reached the screen only after the title, it would hide it.
    host::console_write("\x1b[7;1H\x1b[0;34m" + std::string(43, '\xc4') + " ");
    // The escape sequence counts from 1, so 7;1 is row 6, column 0. The 43 rule characters cover
    // columns 0 to 42 and the blank column 43; read from column 33, that is ten line cells and one
    // blank. ANSI colour 34 is blue, attribute 0x01.
    EXPECT_EQ(test::row_text(text_screen, 6, 33, 11), "────────── ");
    EXPECT_EQ(test::row_attribute(text_screen, 6, 33, 11), 0x01);
}

TEST(TitleScreen, HidesTheCursorAndKeepsItsShapeForTheEnd) {
    struct Case {
        bool visible;
        std::uint8_t start, end;              // the shape when the program starts
        std::uint8_t start_after, end_after;  // the shape show_cursor gives back
    };
    for (auto [visible, start, end, start_after, end_after] : {
             Case{true, 0, 13, 0, 13},
             Case{false, 0, 13, 6, 7},  // hidden already: nothing to remember
         }) {
        // The cursor is set up after the reset, which could undo it, and before the title screen,
        // which hides it.
        test::reset_machine();
        text_screen.cursor.visible = visible;
        text_screen.cursor.start_line = start;
        text_screen.cursor.end_line = end;
        flow::show_title_screen();
        EXPECT_FALSE(text_screen.cursor.visible);
        // Showing the cursor again reveals which shape was remembered: 0 to 13 if it was visible
        // at the start, otherwise 6 to 7 in spite of the 0 to 13 set above.
        screen::show_cursor();
        EXPECT_EQ(text_screen.cursor.start_line, start_after) << visible;
        EXPECT_EQ(text_screen.cursor.end_line, end_after) << visible;
    }
}

TEST(TitleScreen, WindowsOverTheBackdropPutItBack) {
    struct Case {
        int top, left, bottom, right;
        bool beside_the_box;  // opens left of the key-help box, leaving it to be read
    };
    for (auto [top, left, bottom, right, beside_the_box] : {
             Case{8, 4, 12, 35, true},   // the file picker
             Case{8, 3, 10, 34, true},   // file not found
             Case{8, 4, 13, 32, true},   // the roster
             Case{7, 4, 23, 75, false},  // the character sheet
         }) {
        draw_title();
        // A full copy, since text_screen itself changes as soon as the window opens.
        const host::TextScreen backdrop = text_screen;
        ASSERT_EQ(screen::open_window(top, left, bottom, right, 0, 0x71, 0x71), 1);
        if (beside_the_box) {
            // The key-help box and the banner to its right stay as they were, colours too.
            for (int row = 0; row < 16; ++row) {
                // The box begins at column 37 and the rightmost of these windows ends at 35.
                // Checking from 36 also catches a window that spills one cell over its edge.
                for (int column = 36; column < host::screen_columns; ++column) {
                    EXPECT_EQ(text_screen.at(row, column), backdrop.at(row, column))
                        << "row " << row << ", column " << column << " beside window " << top << ","
                        << left;
                }
            }
        }
        screen::close_window();
        expect_screen(text_screen, test::screen_dump(backdrop));
        // The cursor is compared apart from the cells, so closing a window must put it back where
        // the title screen left it.
        EXPECT_EQ(text_screen.cursor, backdrop.cursor);
    }

    // The sheet over the roster, closed in turn.
    draw_title();
    const host::TextScreen backdrop = text_screen;
    // The roster's area lies wholly inside the sheet's, rows 8 to 13 within 7 to 23 and columns 4
    // to 32 within 4 to 75. Closing the sheet therefore has to bring back the roster, and closing
    // the roster the backdrop; windows must close in the reverse order of opening.
    ASSERT_EQ(screen::open_window(8, 4, 13, 32, 0, 0x71, 0x71), 1);
    ASSERT_EQ(screen::open_window(7, 4, 23, 75, 0, 0x71, 0x71), 1);
    screen::close_window();
    screen::close_window();
    expect_screen(text_screen, test::screen_dump(backdrop));
}

// A starting directory with one subdirectory, so that a picker always has something to list.
class ClosingScreen : public testing::Test {
  protected:
    // The working directory belongs to the whole process, so the old one is kept for TearDown
    // before it is changed.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // The process number keeps test processes that run at the same time out of each other's
        // directories.
        directory_ = std::filesystem::temp_directory_path() /
                     ("fenedit_title_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_ / "party");
        std::filesystem::current_path(directory_);
    }
    // Steps out of the directory before deleting it, so that the process is not left in a working
    // directory that no longer exists.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

TEST_F(ClosingScreen, StandsOnTheBackdropUntilAKeyThenTheScreenIsPlain) {
    // Esc leaves the picker; the second key answers the prompt.
    const auto run = test::run_scripted({host::key_esc, host::key_esc}, flow::main);
    ASSERT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_FALSE(frames.empty());
    // The last frame belongs to the last key read, the second Esc, so it shows the screen while
    // the prompt still waits.
    const host::TextScreen& closing = frames.back().screen;  // waiting at the prompt

    // Only rows 18 and 24 differ from the plain title screen. The other rows must match it
    // exactly, which also proves that the picker's window is gone.
    auto golden = title_golden;
    golden[18] = {
        "                       Finished with editing characters.                        ",
        "07*23 0F*33 07*24"};
    golden[24] = {
        "                          ─── Hit a key to continue ───                         ",
        "07*26 08*1 07*1 0F*2 0E*22 0F*1 07*1 08*1 07*25"};
    expect_screen(closing, golden_dump(golden));
    EXPECT_FALSE(closing.cursor.visible);

    // Once flow::main has returned, the screen must be blanks in 0x07 with a visible cursor at the
    // top left, so nothing of the program stays behind.
    host::TextScreen plain{};
    plain.cells.fill(host::Cell{' ', 0x07});
    EXPECT_EQ(test::screen_dump(text_screen), test::screen_dump(plain));
    EXPECT_TRUE(text_screen.cursor.visible);
    EXPECT_EQ(text_screen.cursor.row, 0);
    EXPECT_EQ(text_screen.cursor.column, 0);
}

}  // namespace
