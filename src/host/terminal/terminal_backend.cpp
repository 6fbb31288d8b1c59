// The backend for a user's run, on the terminal.
#include "host/terminal/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "host/terminal/monotonic_clock.h"
#include "host/terminal/tty.h"
#include "host/too_small.h"

namespace host {
namespace {

// Asked with the other questions; the answer comes before the device attributes'.
constexpr std::string_view synchronized_output_query = "\x1b[?2026$p";
constexpr std::string_view synchronized_begin = "\x1b[?2026h";
constexpr std::string_view synchronized_end = "\x1b[?2026l";
// A frame above this (a screen opening, a redraw) takes long enough over ssh or through tmux
// to be seen half drawn; below it the two sequences would be a good part of the frame.
constexpr std::size_t synchronized_frame_bytes = 1024;

// Ctrl+Z stops the program, as in every full-screen program where the shell has job control.
constexpr std::uint8_t ctrl_z = 0x1A;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// UTF-8 also in the C locale (whose codeset is plain ASCII): containers often lack a locale
// on a terminal that takes UTF-8.
Charset charset_from(const std::string& codeset, const char* fenedit_charset,
                     std::vector<std::string>& warnings) {
    const std::string chosen = lower(fenedit_charset ? fenedit_charset : "");
    if (chosen == "utf8" || chosen == "utf-8") return Charset::utf8;
    if (chosen == "ascii") return Charset::ascii;
    if (!chosen.empty()) {
        warnings.push_back(std::string("FENEDIT_CHARSET=") + fenedit_charset +
                           " is not one of utf8, ascii; the locale's is used");
    }
    const bool utf8 = codeset.empty() || codeset == "utf-8" || codeset == "utf8" ||
                      codeset == "ansi_x3.4-1968" || codeset == "us-ascii" || codeset == "ascii";
    return utf8 ? Charset::utf8 : Charset::locale;
}

// Esc or Ctrl+C on the too-small line: the run ends as when the picker is left.
[[noreturn]] void end_from_too_small() {
    tty_restore();
    std::exit(0);
}

[[noreturn]] void end_by_signal(int signal_number) {
    tty_restore();
    std::exit(128 + signal_number);
}

// A failure that would come again at every try: the run ends, the terminal given back first
// so that the message is seen. `error` 0: no system error to name.
[[noreturn]] void end_with_failure(const char* what, int error) {
    tty_restore();
    if (error != 0) {
        std::fprintf(stderr, "fenedit: %s: %s\n", what, std::strerror(error));
    } else {
        std::fprintf(stderr, "fenedit: %s\n", what);
    }
    std::exit(2);
}

}  // namespace

TerminalOptions terminal_options(const char* fenedit_colors, const char* no_color,
                                 const char* colorterm, const char* term, const char* escdelay,
                                 const char* ssh_connection, const char* ssh_tty,
                                 const char* codeset, const char* fenedit_charset,
                                 const char* fenedit_keys, const char* fenedit_mouse) {
    TerminalOptions options;
    options.render.colours = colour_mode_from(fenedit_colors, no_color, colorterm, term);
    if (fenedit_colors && *fenedit_colors && !colour_mode_named(fenedit_colors)) {
        options.warnings.push_back(std::string("FENEDIT_COLORS=") + fenedit_colors +
                                   " is not one of truecolor, 24bit, 256, 16, mono; the "
                                   "terminal's colours are used");
    }
    options.escape_delay_ms = escape_delay_from(escdelay, ssh_connection, ssh_tty);
    if (escdelay && *escdelay && !escape_delay_named(escdelay)) {
        options.warnings.push_back(std::string("ESCDELAY=") + escdelay +
                                   " is not a number of milliseconds from 0 to 10000; " +
                                   std::to_string(options.escape_delay_ms) + " is used");
    }
    if (fenedit_mouse && *fenedit_mouse && std::string_view(fenedit_mouse) != "0" &&
        std::string_view(fenedit_mouse) != "1") {
        options.warnings.push_back(std::string("FENEDIT_MOUSE=") + fenedit_mouse +
                                   " is not 0 or 1; the mouse is used");
    }
    options.ask_terminal = true;
    const std::string keys = lower(fenedit_keys ? fenedit_keys : "");
    options.kitty_keys = keys != "legacy";
    if (!keys.empty() && keys != "legacy") {
        options.warnings.push_back(std::string("FENEDIT_KEYS=") + fenedit_keys +
                                   " is not legacy; the terminal's keyboard protocol is used");
    }
    const std::string name = lower(codeset ? codeset : "");
    options.render.charset = charset_from(name, fenedit_charset, options.warnings);
    // Keys are typed in the locale's set whatever the output is forced to, unless it is UTF-8.
    std::vector<std::string> ignored;
    options.locale_input = options.render.charset != Charset::utf8 &&
                           charset_from(name, nullptr, ignored) == Charset::locale;
    return options;
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* chosen = "C";
    for (const char* name : {lc_all, lc_ctype, lang}) {
        if (name != nullptr && *name != '\0') {
            chosen = name;
            break;
        }
    }
    const std::string_view name = chosen;
    if (name == "C" || name == "POSIX") return true;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string codeset = lower(name.substr(dot + 1, name.find('@') - dot - 1));
    std::erase(codeset, '-');
    return codeset == "utf8";
}

TerminalOptions terminal_options_from_environment() {
    const char* codeset = "UTF-8";
    // Our own code writes and reads UTF-8; the C library's locale is loaded, at a cost at
    // startup, only for another character set, and only the character set of it.
    if (!locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
        // A locale that cannot be set leaves "C", whose codeset is taken as UTF-8: as good a
        // guess.
        std::setlocale(LC_CTYPE, "");
        codeset = ::nl_langinfo(CODESET);
    }
    TerminalOptions options = terminal_options(
        std::getenv("FENEDIT_COLORS"), std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
        std::getenv("TERM"), std::getenv("ESCDELAY"), std::getenv("SSH_CONNECTION"),
        std::getenv("SSH_TTY"), codeset, std::getenv("FENEDIT_CHARSET"),
        std::getenv("FENEDIT_KEYS"), std::getenv("FENEDIT_MOUSE"));
    options.mouse = mouse_wanted();
    const char* sync = std::getenv("FENEDIT_SYNC");
    options.synchronized_frames = sync == nullptr || std::string_view(sync) != "0";
    return options;
}

TerminalBackend::TerminalBackend(int in_fd, const TerminalOptions& options, TerminalWriter write)
    : in_fd_(in_fd),
      options_(options),
      write_(write),
      decoder_(options.escape_delay_ms,
               options.locale_input ? InputCharset::locale : InputCharset::utf8,
               options.ask_terminal),
      size_(tty_size()),
      start_ns_(monotonic_ns()) {
    // Asked before any key is read, so that the first Esc knows whether this terminal
    // answers; the first frame does not wait for the answers. A terminal with the keyboard
    // protocol answers its query before the device attributes.
    if (options.ask_terminal && options.kitty_keys) startup_queries_ += "\x1b[?u";
    if (options.ask_terminal && options.synchronized_frames) {
        startup_queries_ += synchronized_output_query;
    }
    if (options.ask_terminal) startup_queries_ += device_attributes_query;
    if (options.mouse) tty_enable_mouse();
    // While the enter bytes wait for the first frame, the questions wait with them: the
    // screen changes once, in one write, however long the listing before that frame takes.
    if (!tty_enter_pending()) send_startup_queries();
}

void TerminalBackend::send_query() {
    // A query that did not go out is never answered, and the wait decides as before.
    if (write_(device_attributes_query, {})) decoder_.query_sent(now_ms());
}

bool TerminalBackend::send(std::string_view bytes) {
    if (startup_queries_.empty()) return bytes.empty() || write_(bytes, {});
    const std::string queries = std::move(startup_queries_);
    startup_queries_.clear();
    const bool sent = write_(queries, bytes);
    if (sent && options_.ask_terminal) decoder_.query_sent(now_ms());
    return sent;
}

void TerminalBackend::send_startup_queries() {
    if (!startup_queries_.empty()) static_cast<void>(send(""));
}

std::int64_t TerminalBackend::now_ms() {
    return (monotonic_ns() - start_ns_) / 1'000'000;
}

std::uint8_t TerminalBackend::read_code() {
    while (queued_.empty()) wait_for_input();
    return queued_.take();
}

void TerminalBackend::wait_for_input() {
    send_startup_queries();  // a key read before any frame
    int timeout = -1;
    if (const auto deadline = decoder_.deadline()) {
        timeout = static_cast<int>(std::clamp<std::int64_t>(*deadline + 1 - now_ms(), 0, 60'000));
    }
    std::array<pollfd, 2> fds = {{{in_fd_, POLLIN, 0}, {tty_signal_fd(), POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
        if (errno == EINTR) return;  // the signal's byte is in the pipe
        end_with_failure("cannot wait for keys", errno);
    }
    if (fds[1].revents != 0) handle_signals();
    std::vector<std::uint8_t> decoded;
    // Only a wait that ran out with nothing to read ends a half-received key.
    if (ready == 0) decoder_.expire(now_ms(), decoded);
    if (fds[0].revents != 0) {
        std::array<std::uint8_t, 256> bytes{};
        const ssize_t count = ::read(in_fd_, bytes.data(), bytes.size());
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            end_by_signal(SIGHUP);  // the terminal went away
        }
        const std::int64_t now = now_ms();
        for (ssize_t i = 0; i < count; ++i) {
            // Bytes that were waiting came in time, however late they are read (after a
            // busy moment, or in the next piece of a long burst).
            const auto due = decoder_.deadline();
            decoder_.feed(bytes[static_cast<std::size_t>(i)], due ? std::min(now, *due) : now,
                          decoded);
        }
        if (decoder_.wants_query()) send_query();
        if (decoder_.take_keyboard_report() && options_.kitty_keys) tty_push_keyboard_protocol();
    }
    queue(decoded);
}

void TerminalBackend::queue(const std::vector<std::uint8_t>& decoded) {
    const std::vector<MouseReport> reports = decoder_.take_mouse_reports();
    std::size_t report = 0;
    std::vector<std::string> pastes = decoder_.take_pastes();
    std::size_t paste = 0;
    // Keys pressed on a terminal too small to show the screen go nowhere, but for the way out.
    if (showing_too_small_ && quits_too_small(decoded)) end_from_too_small();
    if (showing_too_small_) return;
    const int top_row = first_shown_row(size_);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == 0 && i + 1 < decoded.size() && decoded[i + 1] == key_mouse.code) {
            ++i;
            if (report == reports.size()) continue;
            const MouseReport& at = reports[report++];
            // The screen stands at the terminal's top-left; a click beside it is no click.
            const std::int64_t row = static_cast<std::int64_t>(at.row) - 1 + top_row;
            const std::int64_t column = static_cast<std::int64_t>(at.column) - 1;
            if (row < 0 || row >= screen_rows || column < 0 || column >= screen_columns) continue;
            queued_.mouse_events.push_back(MouseEvent{at.action, static_cast<std::uint8_t>(row),
                                                      static_cast<std::uint8_t>(column)});
            queued_.codes.insert(queued_.codes.end(), {0, key_mouse.code});
        } else if (decoded[i] == 0 && i + 1 < decoded.size() && decoded[i + 1] == key_paste.code) {
            ++i;
            if (paste == pastes.size()) continue;
            queued_.pastes.push_back(std::move(pastes[paste++]));
            queued_.codes.insert(queued_.codes.end(), {0, key_paste.code});
        } else if (decoded[i] == 0 && i + 1 < decoded.size()) {
            queued_.codes.push_back(decoded[i++]);  // an extended key: its scan code is no Ctrl+Z
            queued_.codes.push_back(decoded[i]);
        } else if (decoded[i] == ctrl_z) {
            suspend();
        } else {
            queued_.codes.push_back(decoded[i]);
        }
    }
}

void TerminalBackend::suspend() {
    // When nobody can continue us (no job control) the stop is discarded and no SIGCONT comes.
    if (!tty_suspend()) set_up_again();
}

void TerminalBackend::take_owed_answers() {
    // A terminal that never answered may never answer: no longer than the Esc wait for it.
    constexpr std::int64_t most_ms = 1000;
    const std::int64_t give_up =
        now_ms() + (decoder_.answered() ? most_ms : std::int64_t{options_.escape_delay_ms});
    while (decoder_.asking() && decoder_.queries_pending() > 0) {
        const std::int64_t left = give_up - now_ms();
        if (left <= 0) return;
        pollfd input{in_fd_, POLLIN, 0};
        if (::poll(&input, 1, static_cast<int>(left)) <= 0) continue;
        std::array<std::uint8_t, 256> bytes{};
        const ssize_t count = ::read(in_fd_, bytes.data(), bytes.size());
        if (count <= 0) return;
        std::vector<std::uint8_t> ignored;  // keys typed as the run ends go nowhere
        for (ssize_t i = 0; i < count; ++i) {
            decoder_.feed(bytes[static_cast<std::size_t>(i)], now_ms(), ignored);
        }
    }
}

void TerminalBackend::sleep_until(std::int64_t ms) {
    for (std::int64_t now = now_ms(); now < ms; now = now_ms()) {
        pollfd signals{tty_signal_fd(), POLLIN, 0};
        const auto timeout = static_cast<int>(std::min<std::int64_t>(ms - now, 60'000));
        const int ready = ::poll(&signals, 1, timeout);
        if (ready > 0) handle_signals();
        if (ready < 0 && errno != EINTR) end_with_failure("cannot wait", errno);
    }
}

bool TerminalBackend::ending() {
    return tty_ending_signal_came();
}

void TerminalBackend::present(const TextScreen& screen) {
    have_screen_ = true;
    update_terminal(screen);
}

void TerminalBackend::repaint() {
    have_sent_ = false;
    showing_too_small_ = false;
}

void TerminalBackend::handle_signals() {
    for (const int signal_number : tty_take_signals()) {
        switch (signal_number) {
            case SIGTSTP:
                suspend();
                break;
            case SIGCONT:
                set_up_again();
                break;
            case SIGWINCH:
                size_ = tty_size();
                redraw();
                break;
            default:
                end_by_signal(signal_number);
        }
    }
}

void TerminalBackend::set_up_again() {
    if (!tty_resume()) end_with_failure("the terminal would not take raw mode again", 0);
    size_ = tty_size();
    redraw();
}

void TerminalBackend::redraw() {
    have_sent_ = false;
    showing_too_small_ = false;
    if (have_screen_) update_terminal(screen_);
}

void TerminalBackend::update_terminal(const TextScreen& now) {
    if (!holds_screen(size_)) {
        if (&now != &screen_) screen_ = now;
        // Sent again on the next frame when it may not have arrived whole.
        if (!showing_too_small_)
            showing_too_small_ = send(render_too_small(size_, options_.render));
        have_sent_ = false;
        return;
    }
    showing_too_small_ = false;
    if (!have_sent_) {
        terminal_ = TerminalState{};
        terminal_.top_row = first_shown_row(size_);
    }
    std::string frame =
        render_frame(have_sent_ ? &screen_ : nullptr, now, options_.render, terminal_);
    if (&now != &screen_) screen_ = now;
    if (options_.synchronized_frames && decoder_.synchronized_output() &&
        frame.size() > synchronized_frame_bytes) {
        frame.insert(0, synchronized_begin);
        frame += synchronized_end;
    }
    // After a failed or short write the terminal may hold any part of the frame.
    have_sent_ = send(frame);
}

}  // namespace host
