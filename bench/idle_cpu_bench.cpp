// Shows that fenedit spends no CPU while it waits for a key: runs the real binary on a
// pseudo-terminal, leaves it idle for a second and reads its CPU time from /proc.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pty_session.h"
#include "real_screens.h"

namespace {

// User plus system time of a process, in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14) utime = std::stol(field);
        if (k == 15) stime = std::stol(field);
    }
    return utime + stime;
}

void IdleWaitForAKey(benchmark::State& state) {
    const std::string program = bench::sibling_binary("fenedit");
    const bench::SaveDirectory directory;
    for (auto _ : state) {
        bench::PtySession session = bench::start_on_pty(program, directory.path);
        bench::drain(session, 300);  // started and waiting for a key
        const long before = cpu_ticks(session.pid);
        bench::drain(session, 1000);
        const long after = cpu_ticks(session.pid);
        long peak_kb = 0;
        const int status = bench::end_fenedit(session, peak_kb);
        state.counters["idle_cpu_ms"] = static_cast<double>(after - before) * 1000.0 /
                                        static_cast<double>(::sysconf(_SC_CLK_TCK));
        state.counters["exit_status"] = status;
    }
}

BENCHMARK(IdleWaitForAKey)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
