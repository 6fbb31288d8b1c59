// How soon fenedit acts on Esc, beside Enter: on a terminal that answers the device attributes
// query at once (as tmux does), on one that never answers (the timed wait decides), and in a
// real tmux. Each is the time from the key's bytes to the first bytes of the frame it brings:
// Esc in the picker brings the closing prompt, Enter on a file its roster.
// FENEDIT_BENCH_BINARY times another build of fenedit (an older one, say) in place of ours.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "pty_session.h"
#include "real_screens.h"

namespace {

using bench::Clock;

std::string program() {
    const char* other = std::getenv("FENEDIT_BENCH_BINARY");
    return other != nullptr ? other : bench::sibling_binary("fenedit");
}

enum class Terminal { answers, silent };

// Plays the terminal until `text` is drawn: answers each query at once, or never.
bool wait_for(bench::PtySession& session, std::string_view text, Terminal terminal,
              Clock::time_point& arrived) {
    std::size_t looked = session.output.size();
    const auto until = Clock::now() + std::chrono::seconds(5);
    std::array<char, 65536> buffer{};
    while (Clock::now() < until) {
        if (terminal == Terminal::answers) {
            for (std::size_t at;
                 (at = session.output.find("\x1b[c", looked)) != std::string::npos;) {
                bench::type(session, "\x1b[?1;2c");
                looked = at + 3;
            }
        }
        if (const std::size_t at = session.output.find(text, looked); at != std::string::npos) {
            return true;
        }
        pollfd ready{session.master, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        const ssize_t count = ::read(session.master, buffer.data(), buffer.size());
        if (count <= 0) return false;
        if (session.output.size() <= looked) arrived = Clock::now();
        session.output.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return false;
}

// One run per iteration: the picker, then the key, timed.
void KeyOnAPty(benchmark::State& state, const std::string& key, Terminal terminal) {
    const bench::SaveDirectory directory;
    for (auto _ : state) {
        bench::PtySession session = bench::start_on_pty(program(), directory.path);
        Clock::time_point arrived;
        if (!wait_for(session, "CHARLIE", terminal, arrived)) {
            state.SkipWithError("no picker");
            break;
        }
        // A terminal that never answers is known for one only once its first query has gone
        // unanswered for a while.
        if (terminal == Terminal::silent) bench::drain(session, 2100);
        bench::type(session, "\x1b[C");  // Right: the bar on ALPHA.SAV
        if (!wait_for(session, "ALPHA", terminal, arrived)) {
            state.SkipWithError("no bar move");
            break;
        }
        bench::drain(session, 50);
        const std::string_view wanted = key == "\r" ? "Aldric Vane" : "continue";
        const auto sent = Clock::now();
        bench::type(session, key);
        arrived = sent;
        const bool drawn = wait_for(session, wanted, terminal, arrived);
        ::kill(session.pid, SIGTERM);
        bench::finish(session);
        if (!drawn) {
            state.SkipWithError("no frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(arrived - sent).count());
    }
}

void EscWithAnAnswer(benchmark::State& state) {
    KeyOnAPty(state, "\x1b", Terminal::answers);
}
void EnterWithAnAnswer(benchmark::State& state) {
    KeyOnAPty(state, "\r", Terminal::answers);
}
void EscWithNoAnswer(benchmark::State& state) {
    KeyOnAPty(state, "\x1b", Terminal::silent);
}
void EnterWithNoAnswer(benchmark::State& state) {
    KeyOnAPty(state, "\r", Terminal::silent);
}

int run(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& arg : argv) command += "'" + arg + "' ";
    return std::system((command + ">/dev/null 2>&1").c_str());
}

std::size_t file_size(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the pane shows `text`, for a few seconds.
bool pane_shows(const std::string& socket, const std::string& text) {
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
        std::string shown;
        const std::string command = "tmux -L " + socket + " capture-pane -p 2>/dev/null";
        if (FILE* pane = ::popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer{};
            for (std::size_t count;
                 (count = std::fread(buffer.data(), 1, buffer.size(), pane)) > 0;) {
                shown.append(buffer.data(), count);
            }
            ::pclose(pane);
        }
        if (shown.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// In a real tmux: from the send-keys command to the frame in the pane's output (pipe-pane).
// Both keys pay for starting the tmux client alike.
void KeyInTmux(benchmark::State& state, const std::string& hex) {
    if (run({"tmux", "-V"}) != 0) {
        state.SkipWithError("tmux is not installed");
        return;
    }
    const bench::SaveDirectory directory;
    const std::string socket = "fenedit-esc-bench-" + std::to_string(::getpid());
    const std::string log = (directory.path / "pane.out").string();
    const std::string wanted = hex == "0d" ? "Aldric Vane" : "continue";
    for (auto _ : state) {
        // Now and then a server started in a hurry is gone at once: it is started again.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            run({"tmux", "-L", socket, "kill-server"});
            run({"tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y",
                 "25", "-c", directory.path.string(), "env", "-u", "ESCDELAY", "TERM=tmux-256color",
                 program()});
            run({"tmux", "-L", socket, "pipe-pane", "-O", "cat >> " + log});
            // pipe-pane sees only what comes after it: the picker is waited for on the pane
            started = pane_shows(socket, "CHARLIE");
        }
        if (!started) {
            state.SkipWithError("no picker");
            break;
        }
        run({"tmux", "-L", socket, "send-keys", "Right"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::size_t before = file_size(log);
        const auto sent = Clock::now();
        run({"tmux", "-L", socket, "send-keys", "-H", hex});
        Clock::time_point arrived = sent;
        const auto until = sent + std::chrono::seconds(5);
        bool seen = false;
        while (!seen && Clock::now() < until) {
            if (file_text(log).find(wanted, before) != std::string::npos) {
                arrived = Clock::now();
                seen = true;
            }
        }
        run({"tmux", "-L", socket, "kill-server"});
        std::remove(log.c_str());
        if (!seen) {
            state.SkipWithError("no frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(arrived - sent).count());
    }
}

void EscInTmux(benchmark::State& state) {
    KeyInTmux(state, "1b");
}
void EnterInTmux(benchmark::State& state) {
    KeyInTmux(state, "0d");
}

BENCHMARK(EscWithAnAnswer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(EnterWithAnAnswer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(EscWithNoAnswer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(EnterWithNoAnswer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(EscInTmux)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(EnterInTmux)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
