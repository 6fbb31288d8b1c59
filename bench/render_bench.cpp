// Bytes and time per frame for every kind of change the screens make, taken from real runs:
// the bar moving down and up in the picker, the roster and on the sheet, a value changing under
// the sheet's bar after a move down and after a move up, the name editor opening, a character
// typed into a name and Backspace, the first frame, and the full redraw after a resize. Each
// frame is held beside the least any renderer could send (bench/terminal_minimum.h) from the
// pen and cursor a model terminal holds after the run's earlier frames.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "host/terminal/renderer.h"
#include "real_screens.h"
#include "support/terminal_model.h"
#include "terminal_minimum.h"

namespace {

using host::ColourMode;
using host::Key;
using host::TextScreen;

// A key's change, with the frames of the run up to it, which leave the terminal its pen and
// cursor. Without `before` the terminal is drawn afresh, knowing nothing.
struct Change {
    std::vector<TextScreen> run;  // from the first frame to `before`
    std::optional<TextScreen> before;
    TextScreen after;

    host::TerminalState terminal_before(const host::RenderSettings& settings) const {
        host::TerminalState terminal;
        if (!before) return terminal;
        const TextScreen* shown = nullptr;
        for (const TextScreen& screen : run) {
            host::render_frame(shown, screen, settings, terminal);
            shown = &screen;
        }
        return terminal;
    }

    // What a terminal fed the run's frames holds: its pen and cursor.
    bench::TerminalSnapshot snapshot(const host::RenderSettings& settings) const {
        bench::TerminalSnapshot snapshot;
        if (!before) return snapshot;
        test::TerminalModel model(host::screen_rows, host::screen_columns,
                                  test::TerminalModel::lenient);
        host::TerminalState terminal;
        const TextScreen* shown = nullptr;
        for (const TextScreen& screen : run) {
            model.feed(host::render_frame(shown, screen, settings, terminal));
            shown = &screen;
        }
        snapshot.pen = model.pen();
        snapshot.cursor_visible = model.cursor_visible();
        // A hidden cursor stands where the last cell drawn left it (the glyphs of these screens
        // are all one column wide); a visible one where the screen has it, in its shape.
        snapshot.cursor_row = model.cursor_row();
        snapshot.cursor_column = model.cursor_column();
        if (model.cursor_visible()) snapshot.underline_shape = before->cursor.start_line >= 5;
        return snapshot;
    }
};

// The frames before and after a key, which must have changed something.
Change change(const std::vector<test::Frame>& frames, std::size_t before) {
    if (frames.size() <= before + 1 || frames[before].screen == frames[before + 1].screen) {
        std::abort();
    }
    Change change{{}, frames[before].screen, frames[before + 1].screen};
    for (std::size_t k = 0; k <= before; ++k) change.run.push_back(frames[k].screen);
    return change;
}

Change redraw(const TextScreen& screen) {
    return Change{{}, std::nullopt, screen};
}

enum Kind {
    picker_bar,
    roster_bar,
    roster_bar_up,
    sheet_bar,
    sheet_bar_up,
    value_after_down,
    value_after_up,
    name_editor,
    typed_character,
    backspace,
    first_frame,
    resize,
    kinds
};

const std::vector<Change>& real_changes() {
    static const std::vector<Change> changes = [] {
        const bench::SaveDirectory directory;
        // The picker lists ../ and then the saves: Right takes the bar to ALPHA.SAV. Frames: 0
        // the picker, 1 the bar on ALPHA.SAV, 2 the roster, 3 the bar on member 2, 4 back up.
        const auto main =
            bench::main_frames({host::key_right, host::key_enter, host::key_down, host::key_up,
                                host::key_esc, host::key_esc, host::key_esc});
        // Sheet frames: 0 the bar on Nickname, 1 Real name, 2 Age, 3 Age one higher, 4 Sex,
        // 5 Age, 6 Age one higher, 7 Real name, 8 Nickname, 9 the name editor, 10 a letter
        // typed, 11 Backspace.
        const std::vector<Key> keys = {
            host::key_down,      host::key_down,  host::key_right, host::key_down,  host::key_up,
            host::key_right,     host::key_up,    host::key_up,    host::key_enter, Key{'x', false},
            host::key_backspace, host::key_enter, host::key_esc};
        const auto sheet = bench::sheet_frames(directory.save(0), keys);
        std::vector<Change> all(kinds);
        all[picker_bar] = change(main, 0);
        all[roster_bar] = change(main, 2);
        all[roster_bar_up] = change(main, 3);
        all[sheet_bar] = change(sheet, 0);
        all[sheet_bar_up] = change(sheet, 6);
        all[name_editor] = change(sheet, 8);
        all[value_after_down] = change(sheet, 2);
        all[value_after_up] = change(sheet, 5);
        all[typed_character] = change(sheet, 9);
        all[backspace] = change(sheet, 10);
        all[first_frame] = redraw(main.front().screen);
        all[resize] = redraw(sheet[6].screen);
        return all;
    }();
    return changes;
}

void report(benchmark::State& state, Kind kind) {
    const Change& change = real_changes()[kind];
    const host::RenderSettings settings{static_cast<ColourMode>(state.range(0))};
    const host::TerminalState terminal = change.terminal_before(settings);
    const TextScreen* before = change.before ? &*change.before : nullptr;
    for (auto _ : state) {
        host::TerminalState carried = terminal;
        std::string frame = host::render_frame(before, change.after, settings, carried);
        benchmark::DoNotOptimize(frame);
    }
    host::TerminalState carried = terminal;
    const auto bytes =
        static_cast<double>(host::render_frame(before, change.after, settings, carried).size());
    const auto minimum = static_cast<double>(bench::independent_minimum(
        before, change.after, settings.colours, change.snapshot(settings)));
    state.counters["bytes"] = bytes;
    state.counters["minimum"] = minimum;
    state.counters["ratio"] = bytes / minimum;
    state.counters["within_1.05x"] = bytes <= 1.05 * minimum ? 1 : 0;
}

#define FRAME_KIND(name, kind)           \
    void name(benchmark::State& state) { \
        report(state, kind);             \
    }                                    \
    BENCHMARK(name)->DenseRange(0, 3)  // 0 truecolor, 1 256 colours, 2 16 colours, 3 mono

FRAME_KIND(PickerBarMove, picker_bar);
FRAME_KIND(RosterBarMove, roster_bar);
FRAME_KIND(RosterBarMoveUp, roster_bar_up);
FRAME_KIND(SheetBarMove, sheet_bar);
FRAME_KIND(SheetBarMoveUp, sheet_bar_up);
FRAME_KIND(ValueAfterMoveDown, value_after_down);
FRAME_KIND(ValueAfterMoveUp, value_after_up);
FRAME_KIND(NameEditorOpens, name_editor);
FRAME_KIND(TypedCharacter, typed_character);
FRAME_KIND(Backspace, backspace);
FRAME_KIND(FirstFrame, first_frame);
FRAME_KIND(ResizeRedraw, resize);

}  // namespace

BENCHMARK_MAIN();
