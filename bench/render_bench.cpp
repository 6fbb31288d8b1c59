// Bytes and time per frame for the changes the screens make most: a bar moving one line in a
// list, and a three-digit value redrawn under the bar.
#include <benchmark/benchmark.h>

#include "frame_bytes.h"

namespace {

using host::ColourMode;
using host::TextScreen;

// A list window with its bar, much like the picker over the title screen.
TextScreen picker_screen(int bar_row) {
    TextScreen screen;
    for (host::Cell& cell : screen.cells) cell = {0xB0, 0x1F};
    for (int row = 8; row <= 20; ++row) {
        for (int column = 4; column <= 16; ++column) screen.at(row, column) = {' ', 0x71};
    }
    for (int row = 9; row <= 19; ++row) {
        const char* name = "GAME0.SAV";
        for (int k = 0; k < 9; ++k) {
            screen.at(row, 6 + k) = {static_cast<std::uint8_t>(name[k]),
                                     static_cast<std::uint8_t>(row == bar_row ? 0x5E : 0x70)};
        }
        screen.at(row, 10).character = static_cast<std::uint8_t>('0' + row - 9);
    }
    screen.cursor.visible = false;
    return screen;
}

TextScreen sheet_value(const char* digits) {
    TextScreen screen = picker_screen(12);
    for (int k = 0; k < 3; ++k) {
        screen.at(10, 23 + k) = {static_cast<std::uint8_t>(digits[k]), 0x5E};
    }
    return screen;
}

void report(benchmark::State& state, const TextScreen& before, const TextScreen& after,
            ColourMode mode) {
    const host::RenderSettings settings{mode, true};
    for (auto _ : state) {
        std::string frame = host::render_frame(&before, after, settings);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["bytes"] = static_cast<double>(bench::frame_bytes(before, after, settings));
    state.counters["minimum"] = static_cast<double>(bench::minimum_bytes(before, after, settings));
}

void BarMove(benchmark::State& state) {
    report(state, picker_screen(12), picker_screen(13), static_cast<ColourMode>(state.range(0)));
}

void ValueChange(benchmark::State& state) {
    report(state, sheet_value("  5"), sheet_value("100"), static_cast<ColourMode>(state.range(0)));
}

void FullScreen(benchmark::State& state) {
    const TextScreen screen = picker_screen(12);
    const host::RenderSettings settings{static_cast<ColourMode>(state.range(0)), true};
    for (auto _ : state) {
        std::string frame = host::render_frame(nullptr, screen, settings);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["bytes"] =
        static_cast<double>(host::render_frame(nullptr, screen, settings).size());
}

// 0 truecolor, 1 256 colours, 2 16 colours, 3 monochrome
BENCHMARK(BarMove)->DenseRange(0, 3);
BENCHMARK(ValueChange)->DenseRange(0, 3);
BENCHMARK(FullScreen)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
