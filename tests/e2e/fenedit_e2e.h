// What the end-to-end flows share: fenedit in tmux on a fresh copy of the sample saves, cells
// compared with the text and colour the program means to draw, file bytes, the pane's modes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/process.h"
#include "e2e/tmux_session.h"

namespace e2e {

namespace fs = std::filesystem;

extern const std::string fenedit_binary;

// The sample saves (PARTY1.SAV, PARTY2.SAV, OLD/CAMP.SAV) in a temporary directory of their
// own; `path` is canonical, as getcwd reports it.
class SampleSaves {
  public:
    SampleSaves();
    const fs::path& path() const { return path_; }
    std::string bytes(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    // Every file's bytes, to compare after a run.
    using Snapshot = std::vector<std::pair<std::string, std::string>>;
    Snapshot snapshot() const;

  private:
    test::TempDir dir_;
    fs::path path_;
};

std::string file_bytes(const fs::path& path);

// The same files with the same bytes; a failure names each file and the first byte that differs.
testing::AssertionResult same_files(const SampleSaves::Snapshot& actual,
                                    const SampleSaves::Snapshot& expected);

// fenedit itself in the pane, started in `dir`.
SessionOptions fenedit_in(const fs::path& dir);

// fenedit started from a shell that prints `marker_line` first and, once fenedit has ended,
// a line saying whether the terminal's settings are those it had before, then "exit N".
SessionOptions fenedit_from_shell(const fs::path& dir);
extern const char* const marker_line;
extern const char* const tty_kept_line;

// Cells from (row, column) on: each glyph of the UTF-8 text, each in the attribute.
struct Span {
    int row, column;
    std::string text;
    std::uint8_t attribute;
};

testing::AssertionResult cells_are(const test::TerminalModel& screen, const Span& span);
testing::AssertionResult cells_are(const test::TerminalModel& screen,
                                   const std::vector<Span>& spans);
bool shows(const test::TerminalModel& screen, const std::vector<Span>& spans);

// Polls until the spans are on the screen; the failure shows the screen last seen.
testing::AssertionResult wait_for_cells(TmuxSession& session, const std::vector<Span>& spans);

// Every cell the same: glyph and colours.
bool same_cells(const test::TerminalModel& a, const test::TerminalModel& b);

// From the picker of `dir`: `picker_key` moves the bar to a file and Enter opens its roster.
testing::AssertionResult open_roster_on(TmuxSession& session, const fs::path& dir,
                                        const std::string& picker_key);

// From the picker: Esc, the closing prompt, a key; the run ends with status 0.
testing::AssertionResult end_run_from_picker(TmuxSession& session);

// The key-help box of the title screen, which every window but the sheet leaves in view.
std::vector<Span> key_help_box();

// The picker's frame with its title on row 8, for the directory listed.
Span picker_top_border(const fs::path& dir);

// The sample directory as the picker first lists it: ../, OLD/, PARTY1.SAV, PARTY2.SAV in two
// columns of ten cells at columns 8 and 21, the bar on the first entry, in the whole frame.
std::vector<Span> starting_listing(const fs::path& dir);

// The pane after a run started by fenedit_from_shell ended with `status`: the shell's lines on
// the screen fenedit found, nothing of fenedit's own, and the terminal's modes as they were.
void expect_terminal_given_back(TmuxSession& session, int status);

// The pane's terminal modes as tmux keeps them.
struct PaneModes {
    bool cursor_visible;
    int cursor_row, cursor_column;
    bool alternate_screen;
    bool autowrap;
};
PaneModes pane_modes(TmuxSession& session);

}  // namespace e2e
