// Shows that fenedit spends no CPU while it waits for a key: runs the real binary on a
// pseudo-terminal, leaves it idle for a second and reads its CPU time from /proc.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// fenedit is built beside this benchmark.
std::string fenedit_path() {
    std::array<char, PATH_MAX> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string path(self.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + "fenedit";
}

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

// Reads what the program draws for `ms`, so it never blocks on a full terminal.
void drain(int master, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::array<char, 4096> buffer{};
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 10) > 0 && ::read(master, buffer.data(), buffer.size()) <= 0) return;
    }
}

void IdleWaitForAKey(benchmark::State& state) {
    const std::string program = fenedit_path();
    for (auto _ : state) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        int master = -1;
        const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        drain(master, 300);  // started and waiting for a key
        const long before = cpu_ticks(child);
        drain(master, 1000);
        const long after = cpu_ticks(child);
        [[maybe_unused]] const ssize_t typed = ::write(master, "x", 1);
        drain(master, 200);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(master);
        state.counters["idle_cpu_ms"] = static_cast<double>(after - before) * 1000.0 /
                                        static_cast<double>(::sysconf(_SC_CLK_TCK));
        state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

BENCHMARK(IdleWaitForAKey)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
