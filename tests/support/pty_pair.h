// A pseudo-terminal for tests of the terminal host: the program's side is a real terminal, and
// everything written to it is collected on the other side by a reader thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace test {

class PtyPair {
  public:
    PtyPair(int rows = 25, int columns = 80);
    ~PtyPair();

    int terminal() const { return slave_; }  // the program's side
    void type(const std::string& bytes);     // as if typed on the keyboard
    void resize(int rows, int columns);
    // What the program wrote since the last call, once nothing more came for a moment.
    std::string output();
    // Bytes typed but not yet read by the program.
    int unread_input() const;
    // fork(), with the reader thread parked where it holds no lock: a child must not inherit
    // a lock (the allocator's, say) that no thread of its own would ever release.
    pid_t fork_process();

  private:
    int master_ = -1, slave_ = -1;
    std::mutex mutex_;
    std::string collected_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool park_ = false;    // asked to park
    bool parked_ = false;  // parked, holding nothing
    std::thread reader_;
};

// The exit code of a child, or 128 + the signal that ended it, waiting at most `patience`
// (generous: it is there so that a fault fails the test instead of hanging it). None when the
// child did not end; it is killed then.
std::optional<int> child_exit_status(pid_t child, std::chrono::seconds patience);

}  // namespace test
