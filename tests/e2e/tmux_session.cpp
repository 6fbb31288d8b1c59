// The tmux harness: one server per session on a socket name of its own, a pane that stays
// after its command ends so that the exit status can be read.
#include "e2e/tmux_session.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "e2e/process.h"

namespace e2e {
namespace {

// Runs a command in a detached tmux pane and drives it through separate tmux client processes,
// which the socket name ties to this session's server. Input goes in through send-keys; the screen
// comes back through capture-pane, parsed into a TerminalModel, and the waits poll until a
// condition holds or the time is up. The exit status takes a path of its own: a shell around the
// command writes it to a file, and exit_status reads that file. The constructor starts the server
// and learns its socket path, which the destructor needs for its cleanup.
constexpr const char* session_name = "e2e";
constexpr auto poll_interval = 20ms;

// tmux must not take the caller's own tmux for ours.
const std::vector<std::string> tmux_unset_env = {"TMUX", "TMUX_PANE"};

// The process id keeps parallel test processes apart, the counter the sessions within one process,
// and the random part a server left by an earlier process with the same id:
// fenedit-e2e-4711-0-52344, then fenedit-e2e-4711-1- and another number.
std::string unique_socket_name() {
    static std::atomic<int> counter{0};
    std::random_device random;
    return "fenedit-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 100000);
}

std::string trim_newline(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The -u makes the tmux client take the terminal for UTF-8 whatever the locale. The result comes
// back unchecked: the destructor ignores a failure, while tmux() turns it into an exception.
ProcessResult run_tmux(const std::string& socket, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"tmux", "-u", "-L", socket};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, RunOptions{{}, tmux_unset_env, 10s});
}

}  // namespace

const std::vector<std::string> default_environment = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                                      "LANG=C.UTF-8"};
// COLORTERM is here although default_environment sets it: env carries out its -u options before
// the assignments, so the command still gets truecolor. LC_ALL and LC_CTYPE must go because either
// would override the UTF-8 that LANG asks for.
const std::vector<std::string> default_unset_env = {"NO_COLOR", "FENEDIT_COLORS", "ESCDELAY",
                                                    "LC_ALL",   "LC_CTYPE",       "COLORTERM"};

const char* const tmux_missing_message =
    "tmux is needed for the end-to-end tests and was not found; install it with "
    "`sudo apt-get install -y tmux` (scripts/test does this when run as root)";

SessionOptions session_options(std::vector<std::string> command,
                               std::filesystem::path working_dir) {
    SessionOptions options;
    options.command = std::move(command);
    options.working_dir = std::move(working_dir);
    return options;
}

bool tmux_available() {
    return run_process({"tmux", "-V"}).exit_status == 0;
}

TmuxSession::TmuxSession(const SessionOptions& options)
    : socket_name_(unique_socket_name()),
      columns_(options.columns),
      rows_(options.rows),
      last_screen_(options.rows, options.columns, test::TerminalModel::lenient) {
    // Both checks come before anything is started, so a throw here leaves no server to stop.
    if (!tmux_available()) throw std::runtime_error(tmux_missing_message);
    if (options.command.empty()) throw std::invalid_argument("TmuxSession: no command");

    // tmux 3.3 now and then marks a pane dead without ever giving its exit status, so a
    // shell around the command writes the status to a file instead.
    std::vector<std::string> command = {"sh", "-c",
                                        "\"$@\"; echo $? > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                                        status_file().string(), "env"};
    // The words for env must come in this order: the -u options, then -- to end them, the
    // NAME=value pairs, and last the command with its arguments.
    for (const auto& name : default_unset_env) command.insert(command.end(), {"-u", name});
    for (const auto& name : options.unset_env) command.insert(command.end(), {"-u", name});
    command.push_back("--");
    command.insert(command.end(), default_environment.begin(), default_environment.end());
    // Backups of the saves a test makes go with the session, never into the user's home.
    command.push_back("XDG_STATE_HOME=" + (status_dir_.path / "state").string());
    // When a name is assigned twice env keeps the later value, so a test's own settings, placed
    // here, override the defaults and XDG_STATE_HOME.
    command.insert(command.end(), options.environment.begin(), options.environment.end());
    command.insert(command.end(), options.command.begin(), options.command.end());

    const std::string dir = options.working_dir.empty() ? std::filesystem::current_path().string()
                                                        : options.working_dir.string();
    // One command list, so the options hold before the command can end. The empty
    // remain-on-exit-format keeps tmux from writing over a dead pane's last screen.
    std::vector<std::string> args = {"start-server",
                                     ";",
                                     "set-option",
                                     "-g",
                                     "remain-on-exit",
                                     "on",
                                     ";",
                                     "set-option",
                                     "-g",
                                     "status",
                                     "off",
                                     ";",
                                     "set-option",
                                     "-gq",
                                     "remain-on-exit-format",
                                     "",
                                     ";",
                                     "new-session",
                                     "-d",
                                     "-s",
                                     session_name,
                                     "-x",
                                     std::to_string(columns_),
                                     "-y",
                                     std::to_string(rows_),
                                     "-c",
                                     dir,
                                     "--"};
    // The option has to be in force before the window exists, so it goes in ahead of new-session,
    // with a semicolon of its own to end it.
    if (!options.alternate_screen) {
        const auto new_session = std::find(args.begin(), args.end(), "new-session");
        args.insert(new_session, {"set-window-option", "-g", "alternate-screen", "off", ";"});
    }
    // These words must come last: tmux takes everything after the -- as the argv of the pane's
    // program.
    args.insert(args.end(), command.begin(), command.end());
    const ProcessResult started = run_tmux(socket_name_, args);
    // A constructor that throws runs no destructor, so a server that came up before new-session
    // failed has to be stopped here.
    if (started.exit_status != 0) {
        run_tmux(socket_name_, {"kill-server"});
        throw std::runtime_error("tmux would not start the session: " + started.err);
    }
    // Asked for while the server runs, since nobody can answer once it is killed. The path depends
    // on the user and on tmux's own directory settings.
    socket_path_ = trim_newline(tmux({"display-message", "-p", "#{socket_path}"}));
}

TmuxSession::~TmuxSession() {
    // The server goes first, while its socket can still be reached, and before status_dir_, which
    // as a member is destroyed after this body.
    run_tmux(socket_name_, {"kill-server"});
    // tmux leaves the socket file behind.
    std::error_code ignored;
    if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
}

// Returns the output untrimmed, with the newline display-message adds; callers that need a bare
// value cut it off.
std::string TmuxSession::tmux(const std::vector<std::string>& args) {
    const ProcessResult result = run_tmux(socket_name_, args);
    if (result.exit_status != 0) {
        std::string command = "tmux";
        for (const auto& arg : args) command += " " + arg;
        throw std::runtime_error(command + " failed: " + result.err);
    }
    return result.out;
}

// Without -l tmux looks each word up as a key name, and types a word it does not know as plain
// characters.
void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", session_name};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

// With -l the text "Enter" types five letters instead of pressing the key.
void TmuxSession::send_text(std::string_view text) {
    tmux({"send-keys", "-t", session_name, "-l", std::string(text)});
}

void TmuxSession::send_bytes(std::string_view bytes) {
    std::vector<std::string> args = {"send-keys", "-t", session_name, "-H"};
    for (const char byte : bytes) {
        char hex[3];
        // The cast matters where char is signed: byte 0xE9 would widen to ffffffe9 and be cut to
        // "ff" by the three-byte buffer. With it the result is "e9".
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
        args.emplace_back(hex);
    }
    tmux(args);
}

// The -e keeps colours as escape sequences and -N keeps blanks at the ends of lines, so that
// coloured blanks survive. rows_ and columns_ must match the pane's real size. last_screen_ is not
// touched.
test::TerminalModel TmuxSession::capture() {
    return test::parse_capture(tmux({"capture-pane", "-p", "-e", "-N", "-t", session_name}), rows_,
                               columns_);
}

std::string TmuxSession::capture_text() {
    return capture().text();
}

// Looks at least once, even with a timeout of zero, and tests the screen before the clock, so a
// match on the last look still counts. With 200ms and pauses of 20ms there are at most eleven
// looks. An exception from a failing capture passes through to the caller.
bool TmuxSession::wait_until(const std::function<bool(const test::TerminalModel&)>& done,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        last_screen_ = capture();
        if (done(last_screen_)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
    return wait_until([text](const test::TerminalModel& screen) { return screen.contains(text); },
                      timeout);
}

std::string TmuxSession::pane_format(const std::string& format) {
    return trim_newline(tmux({"display-message", "-p", "-t", session_name, format}));
}

// Judged by the status file and not by the pane, which remain-on-exit keeps in place after the
// end.
bool TmuxSession::has_exited() {
    return exit_status().has_value();
}

bool TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!has_exited()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
    return true;
}

// No file yet means the read fails and there is no status, which keeps a running command apart
// from one that ended with 0.
std::optional<int> TmuxSession::exit_status() {
    std::ifstream file(status_file());
    int status = 0;
    if (!(file >> status)) return std::nullopt;
    return status;
}

// The wrapping shell's one child is the command itself.
int TmuxSession::pid() {
    // The pane's own process is the wrapping shell. Its child starts as env, which replaces itself
    // with the command and so keeps the process id.
    const int shell = std::stoi(pane_format("#{pane_pid}"));
    const int child = child_of(shell);
    return child != 0 ? child : shell;
}

// The wrapper gets this path as $0, writes to the same name with .tmp added, and then renames it,
// so a reader finds either no file or a complete one.
std::filesystem::path TmuxSession::status_file() const {
    return status_dir_.path / "exit-status";
}

void TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-t", session_name, "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
    // Reached only if tmux accepted the size, since tmux() throws otherwise; later captures are
    // parsed with these values.
    columns_ = columns;
    rows_ = rows;
}

}  // namespace e2e
