// Child processes on fork and exec, with both output pipes drained together so that neither
// can fill up and stall the child.
#include "e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

// Starts a program in a forked child, collects what it writes until both pipes reach their end or
// the time is up, then reaps it and turns its wait status into one number. The argument and
// environment arrays are built before the fork, because the child may not allocate memory
// afterwards.
extern char** environ;

namespace e2e {
namespace {

// A variable is dropped when the part before its first '=' equals a listed name in full, so
// listing TERM leaves TERMINFO in place.
std::vector<std::string> child_environment(const std::vector<std::string>& unset_env) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        if (std::find(unset_env.begin(), unset_env.end(), name) == unset_env.end()) {
            env.emplace_back(text);
        }
    }
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged. The closing null is what exec takes as the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A child ended by SIGKILL, signal 9, gives 137.
int status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const RunOptions& options) {
    if (argv.empty()) throw std::invalid_argument("run_process: no program");
    std::vector<std::string> args = argv;
    std::vector<std::string> env = child_environment(options.unset_env);
    std::vector<char*> c_args = c_strings(args);
    std::vector<char*> c_env = c_strings(env);
    const std::string dir = options.working_dir.string();

    int out_pipe[2];
    int err_pipe[2];
    // Close-on-exec shuts the child's original pipe ends at exec. The copies dup2 makes on
    // descriptors 1 and 2 do not carry the flag and stay open.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        const int null_in = ::open("/dev/null", O_RDONLY);
        if (null_in < 0 || ::dup2(null_in, STDIN_FILENO) < 0 ||
            ::dup2(out_pipe[1], STDOUT_FILENO) < 0 || ::dup2(err_pipe[1], STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        // A session of its own: no controlling terminal, whatever the caller has.
        ::setsid();
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execvpe(c_args[0], c_args.data(), c_env.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    std::array<pollfd, 2> fds{{{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    // End of file comes only when no write end is left open, which is why the parent has closed
    // its own two first.
    int open_pipes = 2;
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts off fractions, so less than a millisecond left already counts as time up.
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // poll skips negative descriptors, which is how a finished pipe drops out. A hang-up
            // without data also gets here, and read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    // Only pipes the loop left early are still open here.
    for (auto& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    result.exit_status = status_of(wait_status);
    return result;
}

// The kernel's list for the main thread, separated by blanks. If the file cannot be opened or is
// empty, the extraction fails and gives 0.
int child_of(int parent) {
    const std::string pid = std::to_string(parent);
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    int child = 0;
    return children >> child ? child : 0;
}

}  // namespace e2e
