// A pseudo-terminal for tests of the terminal host.
#include "support/pty_pair.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>

namespace test {

PtyPair::PtyPair(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // The reader starts only once both descriptors are open; a failed openpty throws before there
    // is a thread to join.
    reader_ = std::thread([this] {
        std::array<char, 4096> buffer{};
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (park_ && !stop_) {
                    parked_ = true;
                    changed_.notify_all();
                    // Waiting on changed_ releases the mutex, so the parked reader holds nothing
                    // while the other thread forks. A stop ends the wait too, or the destructor's
                    // join would hang.
                    changed_.wait(lock, [this] { return !park_ || stop_; });
                    parked_ = false;
                }
                if (stop_) return;
            }
            pollfd ready{master_, POLLIN, 0};
            // The 20 ms timeout bounds how long a quiet terminal can delay a stop or park request,
            // which poll itself would not notice.
            if (::poll(&ready, 1, 20) <= 0) continue;
            const ssize_t count = ::read(master_, buffer.data(), buffer.size());
            if (count <= 0) continue;
            const std::lock_guard lock(mutex_);
            collected_.append(buffer.data(), static_cast<std::size_t>(count));
        }
    });
}

PtyPair::~PtyPair() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // The reader uses master_ until it returns, so the descriptors are closed only after the join.
    reader_.join();
    ::close(slave_);
    ::close(master_);
}

void PtyPair::type(const std::string& bytes) {
    [[maybe_unused]] const ssize_t written = ::write(master_, bytes.data(), bytes.size());
}

void PtyPair::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

std::string PtyPair::output() {
    // No size equals this start value, so the first round cannot return: with nothing written,
    // seen becomes 0 after 50 ms and an empty string comes back after about 100 ms. The lock is
    // let go before each sleep, leaving the reader free to append.
    std::size_t seen = static_cast<std::size_t>(-1);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::lock_guard lock(mutex_);
        if (collected_.size() == seen) {
            std::string out;
            out.swap(collected_);
            return out;
        }
        seen = collected_.size();
    }
}

pid_t PtyPair::fork_process() {
    std::unique_lock lock(mutex_);
    park_ = true;
    changed_.wait(lock, [this] { return parked_; });
    const pid_t pid = ::fork();
    // Only the parent, also after a failed fork (-1), lets the reader go on; the child has no
    // reader thread, since fork copies just the calling one.
    if (pid != 0) {
        park_ = false;
        changed_.notify_all();
    }
    return pid;  // the child never touches this object again
}

int PtyPair::unread_input() const {
    int count = 0;
    ::ioctl(slave_, FIONREAD, &count);
    return count;
}

std::optional<int> child_exit_status(pid_t child, std::chrono::seconds patience) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by signal 15 gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace test
