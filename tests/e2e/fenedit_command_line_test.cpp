// The fenedit binary from outside: its options and its DIR, and refusing to run without a
// terminal, on a terminal that cannot show the screen, or with closed pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fenedit_e2e.h"
#include "e2e/process.h"
#include "e2e/tmux_session.h"
#include "support/pty_pair.h"

extern char** environ;

namespace e2e {
namespace {

const std::string fenedit = FENEDIT_BINARY;

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return args.empty() ? "(none)" : text;
}

// The folders and files the arguments name, in a folder every user may enter.
class CommandLineFixture {
  public:
    CommandLineFixture() {
        dir_.make_directory("saves");
        dir_.make_directory("-saves");
        dir_.make_directory("locked");
        dir_.make_directory("shut");
        dir_.make_file("file.txt", "not a folder\n");
        // A copy that any user may run, wherever the build tree lies.
        fs::copy_file(fenedit, dir_.path / "fenedit");
        ::chmod((dir_.path / "fenedit").c_str(), 0755);
        ::chmod(dir_.path.c_str(), 0755);
        ::chmod((dir_.path / "locked").c_str(), 0);
        ::chmod((dir_.path / "shut").c_str(), 0444);  // listed, not entered
    }
    ~CommandLineFixture() {
        // Back to folders that can be removed, as someone other than root too.
        ::chmod((dir_.path / "locked").c_str(), 0755);
        ::chmod((dir_.path / "shut").c_str(), 0755);
    }
    CommandLineFixture(const CommandLineFixture&) = delete;
    CommandLineFixture& operator=(const CommandLineFixture&) = delete;
    const fs::path& path() const { return dir_.path; }

  private:
    test::TempDir dir_;
};

TEST(FeneditCommandLine, OptionsAndFolderWithoutATerminal) {
    enum Stream { out, err };
    enum How {
        plain,
        to_full_device,  // standard output is /dev/full
        unprivileged,    // as a user whom permissions hold back (root reads every folder)
    };
    struct Case {
        std::vector<std::string> args;
        How how;
        int status;
        Stream stream;                   // where the words are; the other stream stays empty
        int lines;                       // in that stream; 0: any number
        std::vector<std::string> words;  // each somewhere in that stream
    };
    const std::string try_help = "Try 'fenedit --help'.";
    const std::string version = "fenedit " FENEDIT_VERSION;
    const std::vector<Case> cases = {
        {{"--help"},
         plain,
         0,
         out,
         0,
         {"Usage: fenedit [OPTION]... [DIR | FILE]",
          "-h, --help",
          "diff FILE [OTHER | -]",
          "completion bash|zsh|fish",
          "-V, --version",
          "--no-backup",
          "--  ",
          "FENEDIT_COLORS",
          "24bit",
          "mono",
          "NO_COLOR",
          "COLORTERM",
          "TERM",
          "dumb",
          "LANG",
          "LC_ALL",
          "FENEDIT_CHARSET",
          "ESCDELAY",
          "100 over ssh",
          "XDG_STATE_HOME",
          "fenedit/backups",
          "F10, Ctrl+S or Alt+0",
          "u or Alt+Backspace: undo",
          "Ctrl+R or Ctrl+Y: redo",
          "0 to 9: type a number",
          "Ctrl+L: draw the whole screen again",
          "F1 (? on the roster and the sheet)",
          "a pasted path (a file dropped on the terminal)",
          "c: copy the member",
          "v: replace the member with the copy",
          "Esc: end the run",
          "man fenedit",
          "Report bugs at: <https://",
          "fenedit home page: <https://"}},
        {{"-h"}, plain, 0, out, 0, {"Usage: fenedit [OPTION]... [DIR | FILE]"}},
        {{"--version"}, plain, 0, out, 2, {version + "\n", "MIT"}},
        {{"-V"}, plain, 0, out, 2, {version + "\n"}},
        // --help and --version act where they stand, wherever that is.
        {{"--help", "--version"}, plain, 0, out, 0, {"Usage: fenedit"}},
        {{"-Vh"}, plain, 0, out, 2, {version}},
        {{"--help", "--bogus"}, plain, 0, out, 0, {"Usage: fenedit"}},
        {{"saves", "more", "--help"}, plain, 0, out, 0, {"Usage: fenedit"}},
        {{"--bogus", "--help"}, plain, 2, err, 2, {"unrecognized option '--bogus'", try_help}},
        {{"-x"}, plain, 2, err, 2, {"invalid option -- 'x'", try_help}},
        {{"-hx"}, plain, 0, out, 0, {"Usage: fenedit"}},
        {{"-xh"}, plain, 2, err, 2, {"'x'", try_help}},
        {{"--help=yes"}, plain, 2, err, 2, {"'--help' doesn't allow an argument", try_help}},
        // A beginning of a long option that only one has is that option, as getopt_long takes.
        {{"--he"}, plain, 0, out, 0, {"Usage: fenedit"}},
        {{"--vers"}, plain, 0, out, 2, {version + "\n"}},
        {{"--no-b", "saves"}, plain, 2, err, 1, {"must be a terminal"}},
        {{"--no", "saves"},
         plain,
         2,
         err,
         2,
         {"option '--no' is ambiguous; possibilities: '--no-backup' '--no-mouse'", try_help}},
        {{"--he=yes"}, plain, 2, err, 2, {"'--help' doesn't allow an argument", try_help}},
        {{"--helpx"}, plain, 2, err, 2, {"unrecognized option '--helpx'", try_help}},
        {{"saves", "more"}, plain, 2, err, 2, {"extra operand 'more'", try_help}},
        // A first word that names nothing there was meant as a command.
        {{"dupm", "file.txt"},
         plain,
         2,
         err,
         2,
         {"'dupm' is no command; did you mean 'dump'?", try_help}},
        {{"restor", "file.txt", "b"}, plain, 2, err, 2, {"did you mean 'restore'?"}},
        {{"gte", "file.txt", "1", "age"},
         plain,
         2,
         err,
         2,
         {"'gte' is no command; did you mean 'get'?"}},
        {{"dif", "file.txt"}, plain, 2, err, 2, {"did you mean 'diff'?"}},
        {{"saves", "--", "more"}, plain, 2, err, 2, {"'more'", try_help}},
        // A DIR that can be listed gets as far as the terminal check.
        {{}, plain, 2, err, 1, {"must be a terminal"}},
        {{"saves"}, plain, 2, err, 1, {"must be a terminal"}},
        {{"--", "-saves"}, plain, 2, err, 1, {"must be a terminal"}},
        {{"saves", "--no-backup"}, plain, 2, err, 1, {"must be a terminal"}},
        {{"-"}, plain, 2, err, 1, {"cannot open '-': No such file or directory"}},
        {{"--", "--help"}, plain, 2, err, 1, {"cannot open '--help': No such file or directory"}},
        {{"missing"}, plain, 2, err, 1, {"cannot open 'missing': No such file or directory"}},
        {{""}, plain, 2, err, 1, {"cannot open '': No such file or directory"}},
        // A file is opened as a save file, so it too gets as far as the terminal check.
        {{"file.txt"}, plain, 2, err, 1, {"must be a terminal"}},
        {{"/dev/null"}, plain, 2, err, 1, {"'/dev/null' is neither a directory nor a file"}},
        // A command comes first; after "--" its name is a DIR like any other.
        {{"dump"}, plain, 2, err, 3, {"missing operand", "Usage: fenedit dump", try_help}},
        {{"get", "missing", "1", "age"}, plain, 3, err, 1, {"missing: "}},
        {{"--", "dump"}, plain, 2, err, 1, {"cannot open 'dump': No such file or directory"}},
        {{"locked"}, unprivileged, 2, err, 1, {"cannot read 'locked': Permission denied"}},
        {{"shut"}, unprivileged, 2, err, 1, {"cannot enter 'shut': Permission denied"}},
        // A name's control bytes never reach the terminal.
        {{"a\x1b[2J\x07z"}, plain, 2, err, 1, {"'a?[2J?z'"}},
        {{"--\x1b[31m"}, plain, 2, err, 2, {"'--?[31m'"}},
        {{"--help"}, to_full_device, 1, err, 1, {"write error: No space left on device"}},
        {{"--version"}, to_full_device, 1, err, 1, {"write error: No space left on device"}},
    };
    CommandLineFixture fixture;
    for (const auto& [args, how, status, stream, lines, words] : cases) {
        std::vector<std::string> argv = {fenedit};
        if (how == to_full_device) {
            argv = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full", fenedit};
        } else if (how == unprivileged && geteuid() == 0) {
            argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                    (fixture.path() / "fenedit").string()};
        }
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.working_dir = fixture.path();
        const ProcessResult result = run_process(argv, options);
        const std::string label = joined(args);
        const std::string& text = stream == out ? result.out : result.err;
        EXPECT_EQ(result.exit_status, status) << label << "\n" << result.out << result.err;
        EXPECT_EQ(stream == out ? result.err : result.out, "") << label;
        if (lines != 0) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines) << label << ": " << text;
        }
        for (const std::string& word : words) {
            EXPECT_NE(text.find(word), std::string::npos) << label << ": no " << word << " in\n"
                                                          << text;
        }
    }
}

TEST(FeneditCommandLine, HelpFitsAnEightyColumnTerminal) {
    const ProcessResult result = run_process({fenedit, "--help"});
    ASSERT_EQ(result.exit_status, 0);
    std::istringstream text(result.out);
    for (std::string line; std::getline(text, line);) {
        EXPECT_LT(line.size(), 80U) << line;
    }
}

// DIR, absolute or relative, is where the picker starts; its ../ goes on above it.
TEST(FeneditCommandLine, ThePickerStartsInDirAndWalksAboveIt) {
    if (!tmux_available()) FAIL() << tmux_missing_message;
    SampleSaves saves;
    struct Case {
        fs::path working_dir;
        std::string dir;
    };
    for (const auto& [working_dir, dir] : {
             Case{"/", (saves.path() / "OLD").string()},
             Case{saves.path(), "OLD"},
             Case{saves.path(), "./OLD/"},
         }) {
        TmuxSession session(session_options({fenedit_binary, dir}, working_dir));
        ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path() / "OLD"),
                                             {9, 10, "../     ", 0x5E},
                                             {9, 22, "CAMP.SAV", 0x70}}))
            << dir;
        session.send_keys({"Enter"});
        ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path()),
                                             {9, 18, "   OLD/          ", 0x70},
                                             {10, 5, "   PARTY1.SAV   PARTY2.SAV    ", 0x70}}))
            << dir;
        EXPECT_TRUE(end_run_from_picker(session)) << dir;
    }
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One end a terminal, the other not: still refused, and said on standard error.
TEST(FeneditCommandLine, RefusesWhenOnlyOneOfInputAndOutputIsATerminal) {
    if (!tmux_available()) FAIL() << tmux_missing_message;
    struct Case {
        const char* redirect;
    };
    for (auto [redirect] : {Case{"> out.txt"}, Case{"< /dev/null"}}) {
        test::TempDir dir;
        const std::string script = "\"$1\" " + std::string(redirect) + " 2> err.txt";
        TmuxSession session(session_options({"sh", "-c", script, "sh", fenedit}, dir.path));
        ASSERT_TRUE(session.wait_for_exit()) << redirect;
        EXPECT_EQ(session.exit_status(), 2) << redirect;
        EXPECT_NE(file_text(dir.path / "err.txt").find("must be a terminal"), std::string::npos)
            << redirect;
    }
}

// A DIR that cannot be used is refused before a byte reaches the terminal: the pane stays as
// the shell left it.
TEST(FeneditCommandLine, ABadDirIsRefusedBeforeTheScreenIsTouched) {
    if (!tmux_available()) FAIL() << tmux_missing_message;
    test::TempDir dir;
    const std::string script =
        "echo before; \"$1\" missing 2> err.txt; echo \"exit $?\"; exec sleep 600";
    TmuxSession session(session_options({"sh", "-c", script, "sh", fenedit}, dir.path));
    ASSERT_TRUE(session.wait_for_text("exit 2")) << session.last_screen().text();
    const test::TerminalModel screen = session.last_screen();
    for (int row = 0; row < screen.rows(); ++row) {
        std::string text = screen.row_text(row);
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(text, row == 0 ? "before" : row == 1 ? "exit 2" : "") << screen.text();
    }
    EXPECT_FALSE(pane_modes(session).alternate_screen);
    EXPECT_EQ(file_text(dir.path / "err.txt"),
              "fenedit: cannot open 'missing': No such file or directory\n");
}

// argv or an environment as execve() takes it; the strings stay owned by the caller.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// A terminal that cannot show a full screen: one line on standard error naming the reason,
// exit 2, and not one byte sent to the terminal.
TEST(FeneditCommandLine, RefusesKindsOfTerminalThatCannotShowTheScreen) {
    struct Case {
        std::optional<std::string> term;  // none: not set at all
        const char* message;
    };
    for (const auto& [term, message] : {
             Case{"dumb", "fenedit: TERM is dumb: this terminal cannot show a full screen\n"},
             Case{"", "fenedit: TERM is empty, so the kind of terminal is unknown\n"},
             Case{std::nullopt, "fenedit: TERM is not set, so the kind of terminal is unknown\n"},
         }) {
        const std::string label = term ? "TERM=" + *term : "no TERM";
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (std::strncmp(*variable, "TERM=", 5) != 0) environment.emplace_back(*variable);
        }
        if (term) environment.push_back("TERM=" + *term);
        std::vector<std::string> argv = {fenedit};
        std::vector<char*> argv_pointers = pointers_to(argv);
        std::vector<char*> environment_pointers = pointers_to(environment);

        test::PtyPair pty;
        int errors[2];
        ASSERT_EQ(::pipe(errors), 0);
        const pid_t child = pty.fork_process();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(pty.terminal(), STDIN_FILENO);
            ::dup2(pty.terminal(), STDOUT_FILENO);
            ::dup2(errors[1], STDERR_FILENO);
            ::execve(fenedit.c_str(), argv_pointers.data(), environment_pointers.data());
            ::_exit(127);
        }
        ::close(errors[1]);
        EXPECT_EQ(test::child_exit_status(child, std::chrono::seconds(30)), 2) << label;
        const std::string err = read_all(errors[0]);
        ::close(errors[0]);
        EXPECT_EQ(err, message) << label;
        const std::string sent = pty.output();
        EXPECT_TRUE(sent.empty()) << label << ": " << sent.size() << " bytes sent, from "
                                  << testing::PrintToString(sent.substr(0, 24));
    }
}

// Standard output and error both pipes that nobody reads any more: the message or the help is
// a failed write like any other, and fenedit ends with its status instead of being killed by
// SIGPIPE.
TEST(FeneditCommandLine, ClosedPipesFailTheMessageWithoutEndingTheProcess) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const auto& [args, status] : {Case{{}, 2}, Case{{"--bogus"}, 2}, Case{{"--help"}, 1}}) {
        std::vector<std::string> argv = {fenedit};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argv_pointers = pointers_to(argv);
        int out[2], err[2];
        ASSERT_EQ(::pipe(out), 0);
        ASSERT_EQ(::pipe(err), 0);
        ::close(out[0]);
        ::close(err[0]);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int nothing = ::open("/dev/null", O_RDONLY);
            ::dup2(nothing, STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever this test process does
            ::execv(fenedit.c_str(), argv_pointers.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        EXPECT_EQ(test::child_exit_status(child, std::chrono::seconds(30)), status)
            << (args.empty() ? "(none)" : args[0]);
    }
}

}  // namespace
}  // namespace e2e
