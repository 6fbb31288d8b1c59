// A slow link between a terminal and a program, for the end-to-end tests: what the terminal
// sends reaches the program one byte every GAP milliseconds, in order, as over a link that
// spreads a key's bytes out; what the program writes goes to the terminal at once, with the
// device attributes query taken out when asked, as from a terminal that never answers.
//
//   slow_link GAP_MS KEEP|DROP PROGRAM [ARG...]
//
// Ends with the program's status (128 + N when a signal N ended it). SLOW_LINK_LOG names a
// file that gets a copy of all the program wrote.
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace {

std::int64_t now_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int status_of(int child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: slow_link GAP_MS KEEP|DROP PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    const int gap_ms = std::atoi(argv[1]);
    const bool drop_queries = std::string_view(argv[2]) == "DROP";
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    winsize size{};
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) size = winsize{25, 80, 0, 0};
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, terminal ? &saved : nullptr, &size);
    if (child < 0) {
        std::perror("slow_link: forkpty");
        return 2;
    }
    if (child == 0) {
        ::execvp(argv[3], argv + 3);
        std::perror("slow_link: exec");
        _exit(127);
    }
    if (terminal) {
        termios raw = saved;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    std::FILE* log = nullptr;
    if (const char* name = std::getenv("SLOW_LINK_LOG")) log = std::fopen(name, "wb");
    std::deque<char> pending;  // from the terminal, not yet passed on
    std::int64_t next_due = 0;
    for (;;) {
        int timeout = -1;
        if (!pending.empty())
            timeout = static_cast<int>(std::max<std::int64_t>(0, next_due - now_ms()));
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
        char buffer[4096];
        if (fds[0].revents & POLLIN) {
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count > 0) {
                if (pending.empty()) next_due = std::max(next_due, now_ms());
                pending.insert(pending.end(), buffer, buffer + count);
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count <= 0) break;  // the program ended
            std::string out(buffer, static_cast<std::size_t>(count));
            if (log != nullptr) {
                std::fwrite(out.data(), 1, out.size(), log);
                std::fflush(log);
            }
            if (drop_queries) {
                for (std::size_t at; (at = out.find("\x1b[c")) != std::string::npos;) {
                    out.erase(at, 3);
                }
            }
            if (!write_all(STDOUT_FILENO, out)) break;
        }
        while (!pending.empty() && now_ms() >= next_due) {
            if (gap_ms == 0) {
                const std::string all(pending.begin(), pending.end());
                pending.clear();
                write_all(master, all);
                break;
            }
            write_all(master, std::string_view(&pending.front(), 1));
            pending.pop_front();
            next_due = now_ms() + gap_ms;
        }
    }
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    ::close(master);
    return status_of(child);
}
