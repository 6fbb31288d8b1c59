// Helpers of the end-to-end flows: sample directories, cell comparisons with readable failures,
// and what tmux knows of the pane.
#include "e2e/fenedit_e2e.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {
namespace {

// Fills sample directories, prepares ways to start the program in a tmux pane, and judges its
// screen, files and terminal modes with results that carry the reason for a failure. Expected
// screens are lists of spans: cells_are cuts each text into glyphs and checks them cell by cell,
// and the waiting helpers repeat that check on fresh screens until it holds. Files are compared
// through sorted snapshots, so two runs of the listing line up by index. Rows and columns count
// from zero, and a colour is one byte printed as two hex digits.
const std::string make_samples_binary = MAKE_SAMPLES_BINARY;

// The UTF-8 text cut into one glyph per cell.
std::vector<std::string> glyphs_of(std::string_view text) {
    std::vector<std::string> glyphs;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length: "│" is E2 94 82, so 0xE2 yields 3 and the next
        // glyph starts three bytes on. Expected texts must therefore be well-formed UTF-8 without
        // combining or double-width characters, since each piece is matched with one cell.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        glyphs.emplace_back(text.substr(i, length));
        i += length;
    }
    return glyphs;
}

std::string hex(std::optional<std::uint8_t> attribute) {
    if (!attribute) return "--";
    // Two hex digits and the terminating zero.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", *attribute);
    return text;
}

std::string row_dump(const test::TerminalModel& screen, int row) {
    std::string attributes;
    for (int column = 0; column < screen.columns(); ++column) {
        // Each cell adds two characters with no separator, so the attribute of column 11 starts at
        // character 22 of this string.
        attributes += hex(pc_attribute(screen.at(row, column)));
    }
    return "row " + std::to_string(row) + ": [" + screen.row_text(row) + "]\n  " + attributes;
}

}  // namespace

const std::string fenedit_binary = FENEDIT_BINARY;
const char* const marker_line = "BEFORE FENEDIT";
const char* const tty_kept_line = "tty settings as before";

SampleSaves::SampleSaves() {
    const ProcessResult made = run_process({make_samples_binary, dir_.path.string()});
    if (made.exit_status != 0) {
        // A throw, because gtest's ASSERT macros return from the function and can't be used in a
        // constructor.
        throw std::runtime_error("make_samples failed: " + made.err);
    }
    // Canonical form has symbolic links resolved, which matters because the picker's expected
    // title is built from this path's text. The directory has to exist for this call.
    path_ = fs::canonical(dir_.path);
}

std::string SampleSaves::bytes(const std::string& name) const {
    return file_bytes(path_ / name);
}

void SampleSaves::write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in the file before the caller goes on. Truncation drops the old tail when the new
    // content is shorter.
    std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

SampleSaves::Snapshot SampleSaves::snapshot() const {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        if (entry.is_regular_file()) {
            // Names are relative to the sample directory, so a file in OLD keeps its "OLD/"
            // prefix. Directories get no entry of their own.
            files.emplace_back(fs::relative(entry.path(), path_).string(),
                               file_bytes(entry.path()));
        }
    }
    // Directory iteration has no specified order, while same_files pairs entries by index.
    std::sort(files.begin(), files.end());
    return files;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy raw bytes, whitespace included. A file that can't be opened
    // gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

testing::AssertionResult same_files(const SampleSaves::Snapshot& actual,
                                    const SampleSaves::Snapshot& expected) {
    std::string names, wanted;
    for (const auto& file : actual) names += file.first + " ";
    for (const auto& file : expected) wanted += file.first + " ";
    // The names are settled first because the loop below uses one index for both lists.
    if (names != wanted) {
        return testing::AssertionFailure()
               << "files [" << names << "], expected [" << wanted << "]";
    }
    std::string differences;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const std::string& is = actual[i].second;
        const std::string& was = expected[i].second;
        if (is == was) continue;
        // Ends at the first unequal byte or at the end of the shorter file: a 10-byte file that
        // begins a 12-byte one is reported from byte 10.
        std::size_t at = 0;
        while (at < is.size() && at < was.size() && is[at] == was[at]) ++at;
        differences += actual[i].first + " differs from byte " + std::to_string(at) + " (" +
                       std::to_string(is.size()) + " bytes, expected " +
                       std::to_string(was.size()) + ")\n";
    }
    if (differences.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differences;
}

SessionOptions fenedit_in(const fs::path& dir) {
    return session_options({fenedit_binary}, dir);
}

SessionOptions fenedit_from_shell(const fs::path& dir) {
    // The exit status is saved straight after the program ends, before stty and the test overwrite
    // $?. marker_line and tty_kept_line stand inside single quotes here, so neither may contain
    // one. The final sleep keeps the pane alive for its screen and modes to be examined.
    const std::string script =
        std::string("before=$(stty -g); echo '") + marker_line + "'; \"$1\"; status=$?; " +
        "if [ \"$(stty -g)\" = \"$before\" ]; then echo '" + tty_kept_line +
        "'; else echo 'tty settings changed'; fi; echo \"exit $status\"; exec sleep 600";
    // The word after the script becomes $0 and the binary $1, so its path needs no quoting inside
    // the script.
    return session_options({"sh", "-c", script, "sh", fenedit_binary}, dir);
}

testing::AssertionResult cells_are(const test::TerminalModel& screen, const Span& span) {
    const std::vector<std::string> glyphs = glyphs_of(span.text);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int column = span.column + static_cast<int>(i);
        // Checked before the cell is fetched, so a span that runs past the right or bottom edge
        // gives a readable failure instead of a bad index.
        if (span.row >= screen.rows() || column >= screen.columns()) {
            return testing::AssertionFailure()
                   << "cell " << span.row << "," << column << " is off the screen";
        }
        const test::TermCell& cell = screen.at(span.row, column);
        const auto attribute = pc_attribute(cell);
        // The verdict on colour comes from shows_as; `attribute` serves the message, where "--"
        // stands for a cell without a PC attribute.
        if (cell.glyph != glyphs[i] || !shows_as(cell, span.attribute)) {
            return testing::AssertionFailure()
                   << "at " << span.row << "," << column << " of [" << span.text << "] in "
                   << hex(span.attribute) << ": found [" << cell.glyph << "] in " << hex(attribute)
                   << "\n"
                   << row_dump(screen, span.row);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult cells_are(const test::TerminalModel& screen,
                                   const std::vector<Span>& spans) {
    for (const Span& span : spans) {
        // The first span that doesn't match decides the message. An empty list succeeds.
        if (auto result = cells_are(screen, span); !result) return result;
    }
    return testing::AssertionSuccess();
}

bool shows(const test::TerminalModel& screen, const std::vector<Span>& spans) {
    return static_cast<bool>(cells_are(screen, spans));
}

testing::AssertionResult wait_for_cells(TmuxSession& session, const std::vector<Span>& spans) {
    if (session.wait_until(
            [&](const test::TerminalModel& screen) { return shows(screen, spans); })) {
        return testing::AssertionSuccess();
    }
    // The polling predicate yields a bare bool, so the comparison is run again on the last screen
    // to recover its message.
    return testing::AssertionFailure() << cells_are(session.last_screen(), spans).message() << "\n"
                                       << session.last_screen().text();
}

bool same_cells(const test::TerminalModel& a, const test::TerminalModel& b) {
    // Equal dimensions come first because one index then walks both cell lists.
    if (a.rows() != b.rows() || a.columns() != b.columns()) return false;
    for (std::size_t i = 0; i < a.cells().size(); ++i) {
        const test::TermCell& x = a.cells()[i];
        const test::TermCell& y = b.cells()[i];
        if (x.glyph != y.glyph || !shows_as(x, pc_attribute(y))) return false;
    }
    return true;
}

testing::AssertionResult open_roster_on(TmuxSession& session, const fs::path& dir,
                                        const std::string& picker_key) {
    // Keys wait until the picker of this directory is drawn, so they don't reach an earlier
    // screen.
    if (auto picker = wait_for_cells(session, {picker_top_border(dir)}); !picker) return picker;
    session.send_keys({picker_key, "Enter"});
    return wait_for_cells(session, {{13, 11, " Esc to Quit ", 0x74}});
}

testing::AssertionResult end_run_from_picker(TmuxSession& session) {
    session.send_keys({"Escape"});
    if (!session.wait_for_text("Hit a key to continue")) {
        return testing::AssertionFailure() << "no closing prompt\n" << session.last_screen().text();
    }
    session.send_keys({"x"});
    if (!session.wait_for_exit()) {
        return testing::AssertionFailure() << "still running\n" << session.last_screen().text();
    }
    // Read after wait_for_exit has succeeded, when there is a status to read.
    if (session.exit_status() != 0) {
        return testing::AssertionFailure() << "exit status " << session.exit_status().value();
    }
    return testing::AssertionSuccess();
}

std::vector<Span> key_help_box() {
    // The top edge is cut where the colour changes, as a span has one attribute. Its pieces join
    // without gaps: the 19-cell title covers columns 40 to 58, and the last piece runs from 60 to
    // the corner at 72.
    std::vector<Span> box = {
        {8, 37, "┌ ", 0x17},
        {8, 39, " ", 0x77},
        {8, 40, "Keys while editing ", 0x70},
        {8, 59, " ", 0x10},
        {8, 60, "────────────┐", 0x17},
        {15, 37, "└──────────────────────────────────┘", 0x17},
    };
    const struct {
        const char* keys;
        const char* description;
    } lines[] = {
        {"◄──┘  ", "Edit character name      "}, {"↑ ↓   ", "Move bar up/down 1 line  "},
        {"◄─ ─► ", "Decrement/increment by 1 "}, {"PgUp  ", "Increment by 10          "},
        {"PgDn  ", "Decrement by 10          "}, {"Tab   ", "Maximize all values      "},
    };
    // Six lines fill rows 9 to 14, just above the bottom edge on row 15. Keys take 6 cells (39 to
    // 44) and descriptions 25 (47 to 71), so their padding is part of the check.
    int row = 9;
    for (const auto& line : lines) {
        box.push_back({row, 37, "│ ", 0x17});
        box.push_back({row, 39, line.keys, 0x1F});
        box.push_back({row, 45, "· ", 0x1E});
        box.push_back({row, 47, line.description, 0x1B});
        box.push_back({row, 72, "│", 0x17});
        ++row;
    }
    return box;
}

Span picker_top_border(const fs::path& dir) {
    std::string title = " ";  // appended to: g++ 12 -O3 -Wrestrict misreads prepending
    title += dir.string() + (dir.string().ends_with('/') ? "" : "/") + "*.SAV ";
    // Past 30 cells the end is kept: a blank, "«" and the last 28 cells.
    std::vector<std::string> cells;
    // Sizes are in bytes and each byte becomes a cell, so the path is expected to be ASCII. A
    // 40-character title loses its first 12 and fills the 30 cells exactly.
    if (title.size() > 30) {
        cells = {" ", "«"};
        title.erase(0, title.size() - 28);
    }
    for (const char c : title) cells.emplace_back(1, c);
    // Centres the title in columns 5 to 34. For "/tmp/a" the title has 14 cells and starts at 20 -
    // 7 = 13, leaving 8 dashes on either side; above 28 cells it starts at the left edge.
    const std::size_t start = cells.size() > 28 ? 5 : 20 - cells.size() / 2;
    std::string row = "┌";
    for (std::size_t column = 5; column < 35; ++column) {
        // The test against `start` comes first, so the unsigned subtraction can't wrap.
        row += column >= start && column < start + cells.size() ? cells[column - start] : "─";
    }
    return {8, 4, row + "┐", 0x71};
}

std::vector<Span> starting_listing(const fs::path& dir) {
    const std::string blank_interior(30, ' ');
    std::string bottom = "└";
    // Appended in a loop because "─" is three bytes, and the string fill constructor repeats a
    // single char.
    for (int i = 0; i < 30; ++i) bottom += "─";
    return {
        picker_top_border(dir),
        {9, 4, "│", 0x71},
        {9, 5, "   ", 0x70},
        {9, 8, "../       ", 0x5E},
        {9, 18, "   OLD/          ", 0x70},
        {9, 35, "│", 0x71},
        {10, 4, "│", 0x71},
        {10, 5, "   PARTY1.SAV   PARTY2.SAV    ", 0x70},
        {10, 35, "│", 0x71},
        {11, 4, "│", 0x71},
        {11, 5, blank_interior, 0x70},
        {11, 35, "│", 0x71},
        {12, 4, bottom + "┘", 0x71},
    };
}

void expect_terminal_given_back(TmuxSession& session, int status) {
    const std::string exit_line = "exit " + std::to_string(status);
    // The shell prints this line last, so once it shows, the lines checked below have been printed
    // too. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(session.wait_for_text(exit_line)) << session.last_screen().text();
    const test::TerminalModel after = session.capture();
    const std::string marker = marker_line;
    const auto blank = [&after](std::size_t from) {
        return std::string(static_cast<std::size_t>(after.columns()) - from, ' ');
    };
    // Compared at full width: the 14-character marker must be followed by blanks to the last
    // column, which exposes leftovers beside it.
    EXPECT_EQ(after.row_text(0), marker + blank(marker.size()));
    EXPECT_TRUE(after.row_text(1).starts_with(tty_kept_line)) << after.text();
    EXPECT_TRUE(after.row_text(2).starts_with(exit_line)) << after.text();
    for (int row = 3; row < after.rows(); ++row) EXPECT_EQ(after.row_text(row), blank(0)) << row;
    const PaneModes modes = pane_modes(session);
    EXPECT_FALSE(modes.alternate_screen);
    EXPECT_TRUE(modes.cursor_visible);
    EXPECT_TRUE(modes.autowrap);
}

PaneModes pane_modes(TmuxSession& session) {
    std::istringstream modes(session.tmux({"display-message", "-p",
                                           "#{cursor_flag} #{cursor_y} #{cursor_x} #{alternate_on} "
                                           "#{wrap_flag}"}));
    int visible = 0, alternate = 0, wrap = 0;
    PaneModes result{};
    // The order of extraction must match the order in the format string above. Should tmux print
    // nothing, the numbers stay zero and the flags come out false.
    modes >> visible >> result.cursor_row >> result.cursor_column >> alternate >> wrap;
    result.cursor_visible = visible == 1;
    result.alternate_screen = alternate == 1;
    result.autowrap = wrap == 1;
    return result;
}

}  // namespace e2e
