// kitty on Xvfb, driven by xdotool and kitty's remote control.
#include "e2e/kitty_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "e2e/process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs a command in kitty on a private X server and works it from outside. The constructor's order
// is fixed: Xvfb starts first and reports its display number over a pipe, kitty starts on that
// display, and its window then gets the focus, without which no key would arrive. After that,
// press sends keys through the X server, while text and wait_for_text read the screen over kitty's
// socket. The destructor ends both processes.
bool runs(const std::vector<std::string>& argv) {
    return run_process(argv).exit_status == 0;
}

// Starts argv in the background with `environment` added ("NAME=value"), in `dir`; output
// goes to /dev/null unless `out_fd` is given.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::filesystem::path& dir, int out_fd = -1, int keep_fd = -1) {
    // The parent returns at once with the child's id, or with -1 if fork failed, a value that end
    // ignores. Everything below runs in the child, which becomes the leader of a new session and
    // process group so that end can kill it together with its own children.
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::setsid();
    // _exit leaves without running the exit handlers or flushing the output buffers that the child
    // copied from the test process.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    // putenv stores the pointer and makes no copy. The strings belong to the caller's vector,
    // which stays alive in the child until execvp replaces the process.
    for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out_fd >= 0 ? out_fd : null, 1);
    ::dup2(null, 2);
    // Descriptors inherited from the test process are closed, or the child would hold pipes open
    // that others wait on. keep_fd survives under its own number, because Xvfb is told that number
    // on its command line.
    for (int fd = 3; fd < 256; ++fd) {
        if (fd != keep_fd) ::close(fd);
    }
    // execvp wants an array of pointers closed by a null pointer. The pointers borrow from argv,
    // which outlives the call.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

void end(pid_t& child) {
    // The guard matters: kill with -1 would signal every process the user may signal, and with 0
    // the caller's own group. Past it, the group is killed first, then the child alone in case it
    // has not reached setsid yet, and waitpid collects it.
    if (child <= 0) return;
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Marks the process as gone, so a second call does nothing.
    child = -1;
}

}  // namespace

std::string kitty_missing() {
    // Each name is added with a blank in front, so the list can follow the word "packages"
    // directly.
    std::string missing;
    if (!runs({"sh", "-c", "command -v kitty"})) missing += " kitty";
    if (!runs({"sh", "-c", "command -v Xvfb"})) missing += " xvfb";
    if (!runs({"sh", "-c", "command -v xdotool"})) missing += " xdotool";
    if (missing.empty()) return {};
    return "skipped: the kitty tests need the Debian packages" + missing +
           " (apt-get install -y kitty xvfb xdotool)";
}

KittySession::KittySession(const std::vector<std::string>& argv,
                           const std::filesystem::path& working_dir) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("KittySession: pipe");
    // Xvfb picks a free display and writes its number to the descriptor.
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0",
                   "1280x1024x24", "-nolisten", "tcp"},
                  {}, {}, -1, pipe_fds[1]);
    ::close(pipe_fds[1]);
    // The write end is closed in the parent by now, so if Xvfb dies the read meets end of file and
    // the number stays empty, where an open writer would make it wait forever. For "99\n" the
    // number is "99" and the display ":99".
    std::string number;
    char c = 0;
    while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe_fds[0]);
    if (number.empty()) throw std::runtime_error("KittySession: Xvfb did not start");
    // DISPLAY is set in the test process as well, because the xdotool calls name no display and
    // have to find it in the environment.
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    socket_ = (dir_.path / "kitty.sock").string();
    // NONE keeps the user's own kitty configuration out of the test. The size is given in cells,
    // and remembering the last window size is off because it would override the 80 by 25 asked
    // for.
    std::vector<std::string> command = {"kitty",
                                        "--config",
                                        "NONE",
                                        "-o",
                                        "allow_remote_control=yes",
                                        "--listen-on",
                                        "unix:" + socket_,
                                        "-o",
                                        "remember_window_size=no",
                                        "-o",
                                        "initial_window_width=80c",
                                        "-o",
                                        "initial_window_height=25c",
                                        "-o",
                                        "shell_integration=disabled"};
    // The program and its arguments come last: kitty runs whatever follows its own options.
    command.insert(command.end(), argv.begin(), argv.end());
    kitty_ = spawn(command, {"DISPLAY=" + display_, "LIBGL_ALWAYS_SOFTWARE=1"}, working_dir);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    // The remote command ls succeeds only once kitty listens on its socket, so it serves as the
    // sign that kitty is up.
    while (run_process({"kitty", "@", "--to", "unix:" + socket_, "ls"}).exit_status != 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            throw std::runtime_error("KittySession: kitty did not start");
        }
        std::this_thread::sleep_for(100ms);
    }
    // Key events go to the window that has the focus; there is no window manager to give it.
    const ProcessResult window = run_process({"xdotool", "search", "--sync", "--class", "kitty"});
    // The search may print several ids, one per line; the first is taken, so "123\n456\n" gives
    // "123".
    const std::string id = window.out.substr(0, window.out.find('\n'));
    if (id.empty() || !runs({"xdotool", "windowfocus", "--sync", id})) {
        throw std::runtime_error("KittySession: no kitty window to focus");
    }
}

KittySession::~KittySession() {
    // kitty goes first, as it is a client of the X server that ends after it.
    end(kitty_);
    end(xvfb_);
}

void KittySession::press(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        run_process({"xdotool", "key", "--clearmodifiers", key});
        // One at a time, as typed: X delivers them in order anyway.
        std::this_thread::sleep_for(30ms);
    }
}

std::string KittySession::text() {
    return run_process({"kitty", "@", "--to", "unix:" + socket_, "get-text"}).out;
}

bool KittySession::wait_for_text(std::string_view wanted, std::chrono::milliseconds timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The screen is read before the clock is looked at, so there is at least one look even
        // with a timeout of zero. The text is kept for the caller's failure message.
        last_text_ = text();
        if (last_text_.find(wanted) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace e2e
