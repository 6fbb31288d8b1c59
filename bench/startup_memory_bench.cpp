// Startup time to the first complete frame, and the peak resident size, of the real binary on a
// pseudo-terminal, beside the limit: a static C program that sets raw mode and writes the same
// bytes in one write (bench/limit_program.c). A bare curses program that draws one screen is
// timed beside them where it was built (bench/curses_baseline.cpp, when curses is installed).
// FENEDIT_BENCH_BINARY names another fenedit to time, say build/release/fenedit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/terminal/renderer.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/tty.h"
#include "pty_session.h"
#include "real_screens.h"
#include "support/record_oracle.h"

namespace {

constexpr int startup_runs = 21;
constexpr long peak_goal_kb = 3 * 1024;
// Against the limit program.
constexpr double startup_goal = 1.15;
constexpr double peak_goal = 1.15;
constexpr const char* baseline_marker = "one screen drawn";

struct Run {
    double startup_ms = -1;  // -1: the first frame never arrived
    double cpu_ms = -1;      // the processor time up to the first frame
    long peak_kb = -1;
    int status = -1;
};

double ms_between(bench::Clock::time_point from, bench::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// What fenedit draws first in `directory`: the title screen under the picker, every cell, in
// the colours and character set start_on_pty gives the terminal.
std::string first_frame(const bench::SaveDirectory&) {
    const auto frames = bench::main_frames({host::key_esc, host::key_esc});
    const host::TerminalOptions options = host::terminal_options(
        nullptr, nullptr, nullptr, "xterm-256color", nullptr, nullptr, nullptr, "UTF-8");
    return host::render_frame(nullptr, frames.front().screen, options.render);
}

// Up to the first frame, whose peak is taken there, then Esc, and a key at the closing prompt.
Run run_fenedit(const std::string& program, const bench::SaveDirectory& directory,
                const std::string& frame) {
    Run run;
    bench::PtySession session = bench::start_on_pty(program, directory.path);
    bench::Clock::time_point arrived;
    if (bench::read_until(session, frame, 0, arrived)) {
        run.startup_ms = ms_between(session.started, arrived);
        run.cpu_ms = bench::cpu_ms(session.pid);
        run.peak_kb = bench::peak_resident_kb(session.pid);
    }
    long whole_run_peak = -1;
    run.status = bench::end_fenedit(session, whole_run_peak);
    return run;
}

// The limit program: the same bytes, the enter bytes and the frame, then a key.
Run run_limit(const std::string& program, const bench::SaveDirectory& directory,
              const std::string& frame) {
    Run run;
    const std::string bytes = std::string(host::tty_enter_bytes) + frame;
    setenv("FENEDIT_LIMIT_FRAME", bytes.c_str(), 1);
    bench::PtySession session = bench::start_on_pty(program, directory.path);
    unsetenv("FENEDIT_LIMIT_FRAME");
    bench::Clock::time_point arrived;
    if (bench::read_until(session, frame, 0, arrived)) {
        run.startup_ms = ms_between(session.started, arrived);
        run.cpu_ms = bench::cpu_ms(session.pid);
        run.peak_kb = bench::peak_resident_kb(session.pid);
    }
    bench::type(session, "x");
    run.status = bench::finish(session);
    return run;
}

Run run_baseline(const std::string& program, const bench::SaveDirectory& directory) {
    Run run;
    bench::PtySession session = bench::start_on_pty(program, directory.path);
    bench::Clock::time_point arrived;
    if (bench::read_until(session, baseline_marker, 0, arrived)) {
        run.startup_ms = ms_between(session.started, arrived);
        run.cpu_ms = bench::cpu_ms(session.pid);
        run.peak_kb = bench::peak_resident_kb(session.pid);
    }
    bench::type(session, "x");
    run.status = bench::finish(session);
    return run;
}

struct Summary {
    double median_ms, min_ms;
    double cpu_median_ms;  // -1: not known
    long peak_kb;
    bool all_ended;  // every run drew its frame and exited with 0
};

Summary summarize(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.startup_ms < b.startup_ms; });
    std::vector<double> cpu;
    for (const Run& run : runs) cpu.push_back(run.cpu_ms);
    std::sort(cpu.begin(), cpu.end());
    Summary summary{runs[runs.size() / 2].startup_ms, runs.front().startup_ms,
                    cpu.front() < 0 ? -1 : cpu[cpu.size() / 2], 0, true};
    for (const Run& run : runs) {
        summary.peak_kb = std::max(summary.peak_kb, run.peak_kb);
        summary.all_ended = summary.all_ended && run.startup_ms >= 0 && run.status == 0;
    }
    return summary;
}

std::string fenedit_under_test() {
    const char* chosen = std::getenv("FENEDIT_BENCH_BINARY");
    // Absolute, since the runs start in the save folder.
    return chosen && *chosen ? std::filesystem::absolute(chosen).string()
                             : bench::sibling_binary("fenedit");
}

void put(benchmark::State& state, const std::string& name, const Summary& summary) {
    state.counters[name + "_ms"] = summary.median_ms;
    state.counters[name + "_min_ms"] = summary.min_ms;
    state.counters[name + "_cpu_ms"] = summary.cpu_median_ms;
    state.counters[name + "_peak_kB"] = static_cast<double>(summary.peak_kb);
    state.counters[name + "_ok"] = summary.all_ended ? 1 : 0;
}

// Runs the programs by turns, so that a slower moment of the machine falls on all of them.
void StartupToFirstFrame(benchmark::State& state) {
    const std::string fenedit = fenedit_under_test();
    const std::string limit = bench::sibling_binary("limit_program");
    const std::string baseline = bench::sibling_binary("curses_baseline");
    const bool have_baseline = bench::runnable(baseline);
    const bench::SaveDirectory directory;
    const std::string frame = first_frame(directory);
    for (auto _ : state) {
        std::vector<Run> ours, limits, theirs;
        // Each program starts first, second and last in turn, right after another's run ends.
        const int programs = have_baseline ? 3 : 2;
        for (int k = 0; k < startup_runs * programs; ++k) {
            switch ((k + k / programs) % programs) {
                case 0:
                    ours.push_back(run_fenedit(fenedit, directory, frame));
                    break;
                case 1:
                    limits.push_back(run_limit(limit, directory, frame));
                    break;
                default:
                    theirs.push_back(run_baseline(baseline, directory));
            }
        }
        const Summary fen = summarize(ours);
        const Summary lim = summarize(limits);
        put(state, "fenedit", fen);
        put(state, "limit", lim);
        state.counters["first_frame_bytes"] = static_cast<double>(frame.size());
        state.counters["time_ratio"] = fen.median_ms / lim.median_ms;
        state.counters["time_ratio_of_minimums"] = fen.min_ms / lim.min_ms;
        if (fen.cpu_median_ms > 0 && lim.cpu_median_ms > 0) {
            state.counters["cpu_ratio"] = fen.cpu_median_ms / lim.cpu_median_ms;
        }
        state.counters["peak_ratio"] =
            static_cast<double>(fen.peak_kb) / static_cast<double>(lim.peak_kb);
        // A run that never reached its frame meets no goal.
        const bool measured = fen.all_ended && lim.all_ended;
        state.counters["within_1.15x_time"] =
            measured && fen.median_ms <= startup_goal * lim.median_ms;
        state.counters["within_1.15x_time_of_minimums"] =
            measured && fen.min_ms <= startup_goal * lim.min_ms;
        state.counters["within_1.15x_peak"] =
            measured &&
            static_cast<double>(fen.peak_kb) <= peak_goal * static_cast<double>(lim.peak_kb);
        if (!have_baseline) {
            state.SetLabel("no curses program built: the limit only");
            continue;
        }
        const Summary cur = summarize(theirs);
        put(state, "curses", cur);
        state.counters["curses_time_ratio"] = cur.median_ms / lim.median_ms;
    }
}

// A whole edit: the last file in the picker, member 0, Age one higher, F10, then out through
// the roster, the picker and the closing prompt. The peak is read at the prompt, the last wait.
void WholeEditPeakMemory(benchmark::State& state) {
    const std::string fenedit = fenedit_under_test();
    const bench::SaveDirectory directory;
    const std::string edited = directory.save(bench::save_names.size() - 1);
    // The save's backup goes with the benchmark, not into the user's home.
    const test::TempDir state_home;
    setenv("XDG_STATE_HOME", state_home.path.c_str(), 1);
    for (auto _ : state) {
        test::write_file(edited, bench::party_save());
        bench::PtySession session = bench::start_on_pty(fenedit, directory.path);
        bool reached = bench::read_until(session, "CHARLIE");
        bench::type(session, "\x1b[F\r");  // End, Enter
        reached = reached && bench::read_until(session, "Aldric");
        bench::type(session, "\r");
        reached = reached && bench::read_until(session, "Woodwise");
        bench::type(session, "\x1b[B\x1b[B\x1b[C");  // Down, Down to Age, Right
        bench::drain(session, 100);
        bench::type(session, "\x1b[21~");  // F10
        reached = reached && bench::read_until(session, "Saving");
        reached = reached && bench::read_until(session, "Aldric");  // the line rewritten
        bench::drain(session, 100);
        bench::type(session, "\x1b");
        bench::drain(session, 200);
        long peak = -1;
        const int status = bench::end_fenedit(session, peak);
        const test::Bytes saved = test::read_file(edited);
        const std::size_t age_at = test::record::at(0, test::record::age);
        const bool age_saved = saved.size() > age_at && saved[age_at] == 10;
        state.counters["peak_kB"] = static_cast<double>(peak);
        state.counters["within_3MB"] = peak > 0 && peak <= peak_goal_kb ? 1 : 0;
        state.counters["run_ok"] = reached && status == 0 && age_saved ? 1 : 0;
    }
}

BENCHMARK(StartupToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeEditPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
