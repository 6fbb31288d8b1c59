// The terminal's state while the program runs, and the signals.
#include "host/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/monotonic_clock.h"

namespace host {

// Alternate screen, autowrap off, cursor hidden until a frame places it, and xterm's Alt keys
// as ESC and the key (metaSendsEscape, saved first): otherwise Alt+0 comes as a "°". Then
// bracketed paste, so that a paste comes marked as one and is never taken for keys.
const std::string_view tty_enter_bytes =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h"
    "\x1b[?2004h";
// The mouse reports off (also when never turned on: a crashed program may have left them),
// bracketed paste off, metaSendsEscape as it was, the ordinary character set (a frame cut short may
// have left line drawing on), colours and cursor shape back to the terminal's, cursor shown,
// autowrap on, main screen back.
const std::string_view tty_leave_bytes =
    "\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[?1036r\x1b(B\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

namespace {

// Pushed after the enter bytes, popped before the leave bytes: the terminal keeps a stack for
// each screen, so it must be popped while the alternate one is on.
constexpr std::string_view keyboard_push_bytes = "\x1b[>1u";
constexpr std::string_view keyboard_pop_bytes = "\x1b[<u";
// Presses and the wheel only (never motion), reported as SGR, which has no limit of 223 cells.
constexpr std::string_view mouse_on_bytes = "\x1b[?1000h\x1b[?1006h";

// How long a write waits for a terminal that takes nothing: a frame at most this long (then
// it is given up, and an ending signal gives it up at once); the way out much less, since it
// must not keep an ending run from ending.
constexpr std::int64_t frame_patience_ms = 10'000;
constexpr std::int64_t leave_patience_ms = 300;
// A wait for the terminal looks at the ending signal at least this often.
constexpr int wait_slice_ms = 100;

struct Tty {
    int in_fd = -1;
    int out_fd = -1;
    // Where the bytes go: a description of the terminal of our own, non-blocking, so that a
    // stalled terminal cannot hold a write for good; out_fd itself when none can be opened,
    // and for the first frame, which opening ours first would only hold back.
    int write_fd = -1;
    bool own_write_fd = false;
    bool write_fd_pending = false;  // ours is opened right after the first frame's write
    termios saved_modes{};
    termios raw_modes{};
    volatile sig_atomic_t active = 0;
    bool enter_pending = false;  // the enter bytes go out with the next write
    // The first signal that ends the run, once it came; 0 until then.
    volatile sig_atomic_t ending_signal = 0;
    volatile sig_atomic_t continued = 0;          // a SIGCONT came
    volatile sig_atomic_t keyboard_protocol = 0;  // the kitty keyboard protocol is wanted
    bool mouse = false;                           // the mouse reports are wanted
    std::array<int, 2> signal_pipe = {-1, -1};
    bool handlers_installed = false;
};

// Global because the signal handlers restore the terminal too.
Tty tty;

constexpr std::array<int, 7> caught_signals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,
                                               SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::array<int, 4> ending_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 7> crash_signals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGTRAP, SIGSYS};

std::int64_t monotonic_ms() {
    return monotonic_ns() / 1'000'000;
}

enum class Patience { frame, leaving };

// The pieces of one write, in order: the first frame's go without being copied together.
struct Pieces {
    std::array<iovec, 6> at{};
    int count = 0;
    void add(std::string_view bytes) {
        if (bytes.empty()) return;
        // writev() only reads them.
        at[static_cast<std::size_t>(count++)] = {const_cast<char*>(bytes.data()), bytes.size()};
    }
};

// Only write(), writev(), poll(), clock_gettime() and errno: safe in a handler, which writes
// a single piece. The patience counts from the last byte the terminal took.
bool write_fully(Pieces pieces, Patience patience) {
    const std::int64_t allowed =
        patience == Patience::frame ? frame_patience_ms : leave_patience_ms;
    std::int64_t give_up_at = monotonic_ms() + allowed;
    iovec* next = pieces.at.data();
    int pieces_left = pieces.count;
    while (pieces_left > 0) {
        // A run about to end needs no more frames; the way out still gets its bytes. Asked
        // before each write, since a blocking one that a signal cut short took some bytes.
        if (patience == Patience::frame && tty.ending_signal != 0) return false;
        const ssize_t written = pieces_left == 1
                                    ? ::write(tty.write_fd, next->iov_base, next->iov_len)
                                    : ::writev(tty.write_fd, next, pieces_left);
        if (written > 0) {
            // Past the pieces that went whole, into the one cut short.
            auto taken = static_cast<std::size_t>(written);
            while (pieces_left > 0 && taken >= next->iov_len) {
                taken -= next->iov_len;
                ++next;
                --pieces_left;
            }
            if (pieces_left > 0) {
                next->iov_base = static_cast<char*>(next->iov_base) + taken;
                next->iov_len -= taken;
            }
            give_up_at = monotonic_ms() + allowed;
            continue;
        }
        if (written < 0 && errno != EINTR && errno != EAGAIN) return false;
        if (patience == Patience::frame && tty.ending_signal != 0) return false;
        const std::int64_t left = give_up_at - monotonic_ms();
        if (left <= 0) return false;
        pollfd wait{tty.write_fd, POLLOUT, 0};
        // Whatever poll says, the next write() tells: room, a failure, or more waiting.
        static_cast<void>(
            ::poll(&wait, 1, static_cast<int>(left < wait_slice_ms ? left : wait_slice_ms)));
    }
    return true;
}

bool write_fully(std::string_view bytes, Patience patience) {
    Pieces pieces;
    pieces.add(bytes);
    return write_fully(pieces, patience);
}

bool is_ending(int signal_number) {
    for (const int ending : ending_signals) {
        if (ending == signal_number) return true;
    }
    return false;
}

void on_signal(int signal_number) {
    const int saved_errno = errno;
    if (is_ending(signal_number) && tty.ending_signal == 0) tty.ending_signal = signal_number;
    if (signal_number == SIGCONT) tty.continued = 1;
    const auto byte = static_cast<unsigned char>(signal_number);
    // A full pipe already holds signals enough to wake the wait, which is all the byte is for.
    [[maybe_unused]] const ssize_t ignored = ::write(tty.signal_pipe[1], &byte, 1);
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

bool raw_mode_holds() {
    termios now{};
    if (::tcgetattr(tty.in_fd, &now) != 0) return false;
    const termios& want = tty.raw_modes;
    constexpr tcflag_t character_bits = CSIZE | PARENB;
    return now.c_iflag == want.c_iflag && now.c_oflag == want.c_oflag &&
           now.c_lflag == want.c_lflag &&
           (now.c_cflag & character_bits) == (want.c_cflag & character_bits) &&
           now.c_cc[VMIN] == want.c_cc[VMIN] && now.c_cc[VTIME] == want.c_cc[VTIME];
}

// Raw mode, then the enter bytes; false when the terminal would not take raw mode, whole.
bool set_up() {
    termios raw = tty.saved_modes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // No ISIG: Ctrl+C, Ctrl+Z and Ctrl+\ are keys.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tty.raw_modes = raw;
    // TCSANOW: output already written was translated as it went, and TCSADRAIN would wait for
    // a stalled terminal without bound.
    if (::tcsetattr(tty.in_fd, TCSANOW, &raw) != 0 || !raw_mode_holds()) {
        // Undone as far as it went; a terminal that refuses even this is left as it is.
        static_cast<void>(::tcsetattr(tty.in_fd, TCSANOW, &tty.saved_modes));
        return false;
    }
    tty.active = 1;
    // Sent with the first frame, in its write: the screen changes once, and one call less.
    tty.enter_pending = true;
    return true;
}

bool install_handlers() {
    if (tty.handlers_installed) return true;
    // Non-blocking: a blocking pipe would hold a handler once 64 KiB of signals were unread.
    if (::pipe2(tty.signal_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) return false;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_signal;
    // sigaction fails only for a bad signal number, and these are all valid.
    for (const int signal_number : caught_signals) ::sigaction(signal_number, &action, nullptr);
    action.sa_handler = on_crash;
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);  // glibc's flags are unsigned
    for (const int signal_number : crash_signals) ::sigaction(signal_number, &action, nullptr);
    if (std::atexit(restore_at_exit) != 0) return false;
    tty.handlers_installed = true;
    return true;
}

// The terminal's name. Where the system lists a process's descriptors in /proc, straight from
// there: ttyname() reads the same link, after a check and with a look at the name that the
// caller makes anyway (the device it opens must be `fd`'s).
std::optional<std::string> terminal_name(int fd) {
#ifdef __linux__
    std::array<char, 256> name{};  // a longer name goes the long way
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), name.data(), name.size());
    if (size > 0 && static_cast<std::size_t>(size) < name.size() && name[0] == '/') {
        return std::string(name.data(), static_cast<std::size_t>(size));
    }
#endif
    const char* named = ::ttyname(fd);
    if (named == nullptr) return std::nullopt;
    return std::string(named);
}

// A description of the terminal of our own, opened by name and non-blocking, so that making
// it non-blocking changes nothing for the shell that shares `fd`; `fd` itself when the name
// cannot be opened or leads to another device.
void open_write_fd(int fd) {
    tty.write_fd_pending = false;
    const std::optional<std::string> name = terminal_name(fd);
    if (!name) return;
    const int own = ::open(name->c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return;
    struct stat ours {};
    struct stat theirs {};
    if (::fstat(own, &ours) != 0 || ::fstat(fd, &theirs) != 0 || ours.st_rdev != theirs.st_rdev) {
        static_cast<void>(::close(own));  // opened only to be looked at
        return;
    }
    tty.write_fd = own;
    tty.own_write_fd = true;
}

}  // namespace

bool tty_start(int input, int output) {
    if (::tcgetattr(input, &tty.saved_modes) != 0) return false;
    if (!::isatty(output)) {
        errno = ENOTTY;
        return false;
    }
    tty.in_fd = input;
    tty.out_fd = output;
    tty.ending_signal = 0;
    tty.keyboard_protocol = 0;
    tty.mouse = false;
    if (!install_handlers()) return false;
    if (tty.own_write_fd) static_cast<void>(::close(tty.write_fd));  // ours, nothing pending
    tty.write_fd = output;
    tty.own_write_fd = false;
    tty.write_fd_pending = true;
    if (!set_up()) {
        errno = EIO;
        return false;
    }
    return true;
}

void tty_restore() {
    if (!tty.active) return;
    tty.active = 0;
    // As far as the terminal takes them: a stalled terminal must not keep the run from ending.
    // Popped only where it was pushed: with the enter bytes still to go, it never was.
    if (tty.keyboard_protocol && !tty.enter_pending) {
        static_cast<void>(write_fully(keyboard_pop_bytes, Patience::leaving));
    }
    static_cast<void>(write_fully(tty_leave_bytes, Patience::leaving));
    // Nothing else could be tried if the terminal refused its own modes back.
    static_cast<void>(::tcsetattr(tty.in_fd, TCSANOW, &tty.saved_modes));
}

bool tty_resume() {
    // Also after SIGSTOP, when the shell may have changed the modes under us.
    return set_up();
}

bool tty_suspend() {
    tty_restore();
    struct sigaction stop {};
    struct sigaction ours {};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    tty.continued = 0;
    // sigaction fails only for a bad signal number.
    ::sigaction(SIGTSTP, &stop, &ours);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
    // A stopped process runs the SIGCONT handler before raise() returns; without it, the
    // kernel discarded the stop (an orphaned process group, with nobody to continue it).
    return tty.continued != 0;
}

void tty_push_keyboard_protocol() {
    if (!tty.active || tty.keyboard_protocol) return;
    tty.keyboard_protocol = 1;
    // Before the first frame it goes with the enter bytes, onto the alternate screen's stack.
    if (tty.enter_pending) return;
    static_cast<void>(write_fully(keyboard_push_bytes, Patience::frame));
}

void tty_enable_mouse() {
    if (!tty.active || tty.mouse) return;
    tty.mouse = true;
    if (tty.enter_pending) return;
    static_cast<void>(write_fully(mouse_on_bytes, Patience::frame));
}

TerminalSize tty_size() {
    winsize size{};
    if (::ioctl(tty.out_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return TerminalSize{};  // a terminal that does not say is taken to fit
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

int tty_signal_fd() {
    return tty.signal_pipe[0];
}

bool tty_ending_signal_came() {
    return tty.ending_signal != 0;
}

std::vector<int> tty_take_signals() {
    std::vector<int> signals;
    std::array<unsigned char, 64> bytes{};
    for (;;) {
        const ssize_t count = ::read(tty.signal_pipe[0], bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) signals.push_back(bytes[static_cast<std::size_t>(i)]);
    }
    return signals;
}

bool tty_enter_pending() {
    return tty.enter_pending;
}

bool tty_write(std::string_view bytes, std::string_view then) {
    Pieces pieces;
    const bool entering = tty.enter_pending;
    if (entering) {
        tty.enter_pending = false;
        // A frame that follows sends every cell, so a stalled terminal loses nothing it keeps.
        pieces.add(tty_enter_bytes);
        if (tty.keyboard_protocol) pieces.add(keyboard_push_bytes);
        if (tty.mouse) pieces.add(mouse_on_bytes);
    }
    pieces.add(bytes);
    pieces.add(then);
    // The first frame goes out on the shell's description, blocking: a terminal has room for
    // it, and an ending signal cuts the wait short where it has none. Every later byte, the
    // way out's included, goes through ours, whose opening the frame did not wait for.
    const bool sent = write_fully(pieces, Patience::frame);
    if (tty.write_fd_pending) open_write_fd(tty.out_fd);
    if (sent) return true;
    if (entering) tty.enter_pending = true;  // sent again, should they be lost: twice does no harm
    return false;
}

void tty_ignore_closed_pipes() {
    struct sigaction ignore {};
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);  // a valid signal: cannot fail
}

const char* tty_unusable_reason(const char* term) {
    if (term == nullptr) return "TERM is not set, so the kind of terminal is unknown";
    if (*term == '\0') return "TERM is empty, so the kind of terminal is unknown";
    if (std::string_view(term) == "dumb") {
        return "TERM is dumb: this terminal cannot show a full screen";
    }
    return nullptr;
}

}  // namespace host
