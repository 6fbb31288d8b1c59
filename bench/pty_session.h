// A real binary run on a pseudo-terminal of 80 x 25, for the benchmarks that time it or weigh
// it: what it draws is read on the other side, keys are typed there.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace bench {

using Clock = std::chrono::steady_clock;

// A program built beside the running benchmark.
inline std::string sibling_binary(const std::string& name) {
    std::array<char, PATH_MAX> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string path(self.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

inline bool runnable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

struct PtySession {
    pid_t pid = -1;
    int master = -1;
    Clock::time_point started;
    std::string output;  // everything read so far
};

// Starts `program` in `directory` with a terminal whose colours and character set are fixed,
// so that what it draws is known in advance.
inline PtySession start_on_pty(const std::string& program, const std::string& directory) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    PtySession session;
    session.started = Clock::now();
    session.pid = ::forkpty(&session.master, nullptr, nullptr, &size);
    if (session.pid == 0) {
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        for (const char* name : {"FENEDIT_COLORS", "NO_COLOR", "COLORTERM", "ESCDELAY"}) {
            ::unsetenv(name);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (session.pid < 0) std::abort();
    return session;
}

// Reads what the program draws for `ms`, so that it never blocks on a full terminal.
inline void drain(PtySession& session, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    std::array<char, 4096> buffer{};
    while (Clock::now() < until) {
        pollfd ready{session.master, POLLIN, 0};
        if (::poll(&ready, 1, 10) <= 0) continue;
        const ssize_t count = ::read(session.master, buffer.data(), buffer.size());
        if (count <= 0) return;
        session.output.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

// Reads until `text` has arrived since byte `from` of the output; the time it arrived, or
// nothing when it did not come within `timeout_ms`.
inline bool read_until(PtySession& session, std::string_view text, std::size_t from,
                       Clock::time_point& arrived, int timeout_ms = 3000) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::array<char, 65536> buffer{};
    while (session.output.find(text, from) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd ready{session.master, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t count = ::read(session.master, buffer.data(), buffer.size());
        if (count <= 0) return false;
        session.output.append(buffer.data(), static_cast<std::size_t>(count));
        arrived = Clock::now();
    }
    return true;
}

inline bool read_until(PtySession& session, std::string_view text) {
    Clock::time_point ignored;
    return read_until(session, text, session.output.size(), ignored);
}

inline void type(const PtySession& session, std::string_view keys) {
    [[maybe_unused]] const ssize_t typed = ::write(session.master, keys.data(), keys.size());
}

// The peak resident size of a live process, in kB. getrusage's ru_maxrss is no use here: a
// forked child starts with its parent's pages, and exec keeps that peak.
inline long peak_resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The processor time a live process has had so far, in ms, from the scheduler's own count
// (to the nanosecond, where the tick counts of /proc/PID/stat go by 10 ms); -1 where the
// system does not say.
inline double cpu_ms(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    if (!(schedstat >> ns) || ns <= 0) return -1;
    return static_cast<double>(ns) / 1e6;
}

// Waits for the program to end, reading what it still draws; its exit status, or -1 when it
// did not end within a few seconds and had to be killed.
inline int finish(PtySession& session) {
    int status = 0;
    const auto until = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        const pid_t done = ::waitpid(session.pid, &status, WNOHANG);
        if (done == session.pid) break;
        if (done < 0) return -1;
        if (Clock::now() > until) ::kill(session.pid, SIGKILL);
        drain(session, 20);
    }
    ::close(session.master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a terminal answers to the device attributes query: a VT220 with colour.
constexpr std::string_view device_attributes_answer = "\x1b[?62;22c";

// Ends a fenedit run waiting in the picker: Esc, and a key at the closing prompt. The queries
// are answered as a terminal answers them, so that the Esc is taken at once and the run never
// sits idle waiting for an answer (which would slow the start of whatever runs next). The peak
// resident size is read at the prompt, the run's last wait; -1 when the prompt never came.
inline int end_fenedit(PtySession& session, long& peak_kb) {
    type(session, device_attributes_answer);  // the startup query's
    const std::size_t asked_from = session.output.size();
    type(session, "\x1b");
    Clock::time_point arrived;
    if (read_until(session, "\x1b[c", asked_from, arrived, 1000)) {
        type(session, device_attributes_answer);  // the Esc's
    }
    peak_kb =
        read_until(session, "continue", asked_from, arrived) ? peak_resident_kb(session.pid) : -1;
    type(session, "x");
    return finish(session);
}

}  // namespace bench
