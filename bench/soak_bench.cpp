// The whole-program soak at length: ten million random keys over random save files on the
// scripted backend, every save checked; reports keys per second.
#include <benchmark/benchmark.h>

#include "support/soak.h"

namespace {

void SoakTenMillionKeys(benchmark::State& state) {
    constexpr long keys = 10'000'000;
    test::SoakReport report;
    for (auto _ : state) {
        report = test::run_soak(20261224, keys);
        if (!report.failure.empty()) state.SkipWithError(report.failure.c_str());
    }
    state.counters["keys_per_second"] =
        benchmark::Counter(static_cast<double>(report.keys), benchmark::Counter::kIsRate);
    state.counters["keys"] = static_cast<double>(report.keys);
    state.counters["saves_checked"] = static_cast<double>(report.saves);
    state.counters["runs"] = static_cast<double>(report.runs);
}
BENCHMARK(SoakTenMillionKeys)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
