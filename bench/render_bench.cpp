// Bytes and time per frame for the changes the screens make most, taken from real runs: the
// picker's bar moving one entry, the sheet's bar moving one row, a value changing under the
// sheet's bar; and the first frame, which draws every cell.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "frame_bytes.h"
#include "real_screens.h"

namespace {

using host::ColourMode;
using host::TextScreen;

// A key's change, with the frames of the run up to it, which leave the terminal its colour.
struct Change {
    std::vector<TextScreen> run;  // from the first frame to `before`
    TextScreen before, after;

    host::TerminalState terminal_before(const host::RenderSettings& settings) const {
        host::TerminalState terminal;
        const TextScreen* shown = nullptr;
        for (const TextScreen& screen : run) {
            host::render_frame(shown, screen, settings, terminal);
            shown = &screen;
        }
        return terminal;
    }
};

struct RealScreens {
    TextScreen first;
    Change picker_bar, sheet_bar, sheet_value;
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

const RealScreens& real_screens() {
    static const RealScreens screens = [] {
        const bench::SaveDirectory directory;
        const auto picker = bench::main_frames({host::key_right, host::key_esc, host::key_esc});
        const auto sheet = bench::sheet_frames(
            directory.save(0), {host::key_down, host::key_down, host::key_right, host::key_esc});
        // Sheet frames: 0 the bar on Nickname, 1 on Real name, 2 on Age, 3 Age one higher.
        return RealScreens{picker.front().screen, change(picker, 0), change(sheet, 0),
                           change(sheet, 2)};
    }();
    return screens;
}

void report(benchmark::State& state, const Change& change) {
    const host::RenderSettings settings{static_cast<ColourMode>(state.range(0))};
    const host::TerminalState terminal = change.terminal_before(settings);
    for (auto _ : state) {
        host::TerminalState carried = terminal;
        std::string frame = host::render_frame(&change.before, change.after, settings, carried);
        benchmark::DoNotOptimize(frame);
    }
    const auto bytes =
        static_cast<double>(bench::frame_bytes(change.before, change.after, settings, terminal));
    const auto minimum = static_cast<double>(
        bench::minimum_bytes(change.before, change.after, settings, terminal.pen));
    state.counters["bytes"] = bytes;
    state.counters["minimum"] = minimum;
    state.counters["ratio"] = bytes / minimum;
    state.counters["within_1.2x"] = bytes <= 1.2 * minimum ? 1 : 0;
}

void PickerBarMove(benchmark::State& state) {
    report(state, real_screens().picker_bar);
}

void SheetBarMove(benchmark::State& state) {
    report(state, real_screens().sheet_bar);
}

void SheetValueChange(benchmark::State& state) {
    report(state, real_screens().sheet_value);
}

void FirstFrame(benchmark::State& state) {
    const TextScreen& screen = real_screens().first;
    const host::RenderSettings settings{static_cast<ColourMode>(state.range(0))};
    for (auto _ : state) {
        std::string frame = host::render_frame(nullptr, screen, settings);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["bytes"] =
        static_cast<double>(host::render_frame(nullptr, screen, settings).size());
}

// 0 truecolor, 1 256 colours, 2 16 colours, 3 monochrome
BENCHMARK(PickerBarMove)->DenseRange(0, 3);
BENCHMARK(SheetBarMove)->DenseRange(0, 3);
BENCHMARK(SheetValueChange)->DenseRange(0, 3);
BENCHMARK(FirstFrame)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
