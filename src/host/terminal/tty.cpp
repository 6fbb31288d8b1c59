// The terminal's state while the program runs, and the signals.
#include "host/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace host {

// Alternate screen, autowrap off, cursor hidden until a frame places it.
const std::string_view tty_enter_bytes = "\x1b[?1049h\x1b[?7l\x1b[?25l";
// Colours and cursor shape back to the terminal's, cursor shown, autowrap on, main screen back.
const std::string_view tty_leave_bytes = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

namespace {

// Global because the signal handlers restore the terminal too.
int in_fd = -1;
int out_fd = -1;
termios saved_modes{};
volatile sig_atomic_t active = 0;
std::array<int, 2> signal_pipe = {-1, -1};
bool handlers_installed = false;

constexpr std::array<int, 7> caught_signals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,
                                               SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::array<int, 7> crash_signals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGTRAP, SIGSYS};

// Only write(), poll() and errno: safe in a handler.
bool write_fully(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return false;
            pollfd wait{fd, POLLOUT, 0};
            ::poll(&wait, 1, 1000);
            continue;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

void on_signal(int signal_number) {
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

// Gives the terminal back, then lets the crash take its usual course (the handler is reset).
void on_crash(int signal_number) {
    tty_restore();
    ::raise(signal_number);
}

void restore_at_exit() {
    tty_restore();
}

bool set_up() {
    termios raw = saved_modes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // No ISIG: Ctrl+C, Ctrl+Z and Ctrl+\ are keys.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(in_fd, TCSADRAIN, &raw) != 0) return false;
    active = 1;
    write_fully(out_fd, tty_enter_bytes.data(), tty_enter_bytes.size());
    return true;
}

bool install_handlers() {
    if (handlers_installed) return true;
    if (::pipe(signal_pipe.data()) != 0) return false;
    for (const int fd : signal_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_signal;
    for (const int signal_number : caught_signals) ::sigaction(signal_number, &action, nullptr);
    action.sa_handler = on_crash;
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);  // glibc's flags are unsigned
    for (const int signal_number : crash_signals) ::sigaction(signal_number, &action, nullptr);
    std::atexit(restore_at_exit);
    handlers_installed = true;
    return true;
}

}  // namespace

bool tty_start(int input, int output) {
    if (::tcgetattr(input, &saved_modes) != 0) return false;
    if (!::isatty(output)) {
        errno = ENOTTY;
        return false;
    }
    in_fd = input;
    out_fd = output;
    if (!install_handlers()) return false;
    return set_up();
}

void tty_restore() {
    if (!active) return;
    active = 0;
    write_fully(out_fd, tty_leave_bytes.data(), tty_leave_bytes.size());
    ::tcsetattr(in_fd, TCSADRAIN, &saved_modes);
}

void tty_resume() {
    // Also after SIGSTOP, when the shell may have changed the modes under us.
    set_up();
}

void tty_suspend() {
    tty_restore();
    struct sigaction stop {};
    struct sigaction ours {};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &stop, &ours);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

TerminalSize tty_size() {
    winsize size{};
    if (::ioctl(out_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return TerminalSize{};  // a terminal that does not say is taken to fit
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

int tty_signal_fd() {
    return signal_pipe[0];
}

std::vector<int> tty_take_signals() {
    std::vector<int> signals;
    std::array<unsigned char, 64> bytes{};
    for (;;) {
        const ssize_t count = ::read(signal_pipe[0], bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) signals.push_back(bytes[static_cast<std::size_t>(i)]);
    }
    return signals;
}

bool tty_write(std::string_view bytes) {
    return write_fully(out_fd, bytes.data(), bytes.size());
}

}  // namespace host
