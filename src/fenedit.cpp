// The process entry: arguments, then the program on the system's console.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "character/backup.h"
#include "character/record.h"
#include "commands/command_main.h"
#include "commands/commands.h"
#include "commands/party_edit.h"
#include "commands/process_arguments.h"
#include "flow/program.h"
#include "host/console_host.h"
#include "host/mouse.h"
#include "host/start_directory.h"

namespace {

// Turns the command line into one of three runs: a scripted command, a text printed to standard
// output, or the full-screen editor. main hands the words to command_main when they name a
// command; otherwise parse_arguments fills an Arguments, and only after it succeeds do the flags
// take effect and the start directory get entered. Errors found on the way go to standard error
// and end the run with status 2, before run_on_console is called. Two settings reach the editor
// through state outside this code: character::backups_enabled and character::save_path, the latter
// deciding whether flow::main opens a roster before the picker.
constexpr const char* help_text =
    "Usage: fenedit [OPTION]... [DIR | FILE]\n"
    "  or:  fenedit COMMAND [OPTION]... FILE ...\n"
    "Edit the party members in the save files (*.SAV) of the game Fenmarrow, on a\n"
    "full-screen 80 x 25 text screen. The file picker starts in DIR, or in the\n"
    "current directory; a FILE opens its party at once, with its folder's picker\n"
    "behind it. F10 on a member's sheet writes it into its file, in place.\n"
    "\n"
    "Commands, for scripts (MEMBER is 1 to 4, FIELD a name of the dump):\n"
    "  dump FILE [--member N]     the party as JSON; dump --schema: its JSON Schema\n"
    "  get FILE MEMBER FIELD      one value alone on a line\n"
    "  set FILE MEMBER FIELD=VALUE...  change fields of one member\n"
    "  apply FILE [PATCH]         a JSON merge patch of at most 1 MiB, from PATCH or\n"
    "                             standard input; --dry-run prints the dump as it\n"
    "                             would be, --dry-run --diff what would change\n"
    "  diff FILE [OTHER | -]      a line for each field that differs from OTHER (a\n"
    "                             save or backup; none: the newest backup; -: a dump\n"
    "                             or patch on standard input); exit 0 equal, 1 not;\n"
    "                             --json: the patch for apply that makes them equal\n"
    "  backups FILE               the backups of FILE, newest first\n"
    "  restore FILE [BACKUP]      the newest (or that) backup back as the whole file\n"
    "  completion bash|zsh|fish   the shell's completion script for fenedit\n"
    "  set, apply and restore take --no-backup; every long option may be shortened.\n"
    "  get, dump and diff only read FILE. A command's exit status: 0 done,\n"
    "  1 a value or patch refused, 2 wrong use, 3 FILE is no usable save file,\n"
    "  4 FILE could not be written, 5 FILE changed while the command ran.\n"
    "  A folder named like a command is reached with --: fenedit -- dump\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "  -V, --version    print the version and exit\n"
    "      --no-backup  no copy into the backups folder before a file's first save\n"
    "      --no-mouse   leave the mouse to the terminal; while fenedit has it,\n"
    "                   Shift+drag selects text\n"
    "  --               end the options: what follows is DIR\n"
    "\n"
    "Keys:\n"
    "  File picker  arrows, PgUp, PgDn, Home, End, a letter: choose an entry\n"
    "               Enter: open the folder or file   Esc: end the run, then any key\n"
    "               a pasted path (a file dropped on the terminal): open that folder\n"
    "               or save; in the name editor a paste is typed text, elsewhere\n"
    "               nothing\n"
    "  Roster       Up, Down: choose a member   Enter: its sheet   Esc: back\n"
    "               c: copy the member (kept for the run, for any save)\n"
    "               v: replace the member with the copy, asked first (Y or N),\n"
    "               written as F10 writes it\n"
    "  Sheet        Up, Down: choose a value    Left, Right: -1, +1\n"
    "               PgUp, PgDn: +10, -10        Tab: every value to 99\n"
    "               Enter: edit a name          Esc: leave without saving\n"
    "               F10, Ctrl+S or Alt+0: save the member in place and leave\n"
    "               u or Alt+Backspace: undo the last change (a step, Tab, a name)\n"
    "               Ctrl+R or Ctrl+Y: redo what was undone\n"
    "               0 to 9: type a number (a second digit soon after: two digits)\n"
    "  Every screen Ctrl+L: draw the whole screen again\n"
    "               F1 (? on the roster and the sheet): the screen's keys; the\n"
    "               sheet's also lists the values changed, old -> new\n";

// Where help ends, as GNU programs end theirs.
constexpr const char* report_text =
    "\n"
    "Report bugs at: <" FENEDIT_BUG_URL
    ">\n"
    "fenedit home page: <" FENEDIT_HOME_URL ">\n";

// The macros are joined by literal concatenation, so FENEDIT_VERSION has to be defined as a quoted
// string.
constexpr const char* version_text =
    "fenedit " FENEDIT_VERSION
    "\n"
    "Copyright (c) 2026 the fenedit developers. MIT License: there is NO WARRANTY.\n";

// What the command line asks for.
struct Arguments {
    // At most one of help and version is ever true, since parsing stops at the first of them.
    bool help = false;
    bool version = false;
    bool no_backup = false;
    bool no_mouse = false;
    // Holds the first operand, which may also be a save file. Unset means none was given and the
    // working directory stays as it is; an empty word on the command line still counts as one.
    std::optional<std::string> directory;
};

// One row per option: the flag it sets.
struct OptionRow {
    // Matched as a whole or by prefix, and quoted in the ambiguity message, which relies on the
    // name having no space in it.
    std::string_view long_name;  // with its "--"
    // 0 can match no letter, because the words come from NUL-terminated strings.
    char short_name;             // 0: none
    bool Arguments::*flag;
};

// A new option needs a bool in Arguments, a row here and a line in help_text. It can also make
// shortened forms ambiguous that were accepted before: --no-m is enough for --no-mouse only while
// no other name begins that way.
constexpr std::array option_table = {
    OptionRow{"--help", 'h', &Arguments::help},
    OptionRow{"--version", 'V', &Arguments::version},
    OptionRow{"--no-backup", 0, &Arguments::no_backup},
    OptionRow{"--no-mouse", 0, &Arguments::no_mouse},
};

// The result is the exit status, so callers return it directly. Words typed by the user go through
// commands::shown before they are put into the message.
int usage_error(const std::string& message) {
    commands::write_text(stderr, "fenedit: " + message + "\nTry 'fenedit --help'.\n");
    return 2;
}

// The GNU way: options anywhere until "--", short ones grouped (-hV), --help and --version
// acting where they stand. Returns the exit status when the run ends here.
std::optional<int> parse_arguments(const std::vector<std::string>& words, Arguments& arguments) {
    bool options_ended = false;
    std::optional<std::string> extra;
    // Starts after the program's name. Ending at help or version means later words are not looked
    // at: --help --bogus prints the help, while --bogus --help is an error.
    for (std::size_t i = 1; i < words.size() && !arguments.help && !arguments.version; ++i) {
        const std::string_view arg = words[i];
        // A lone "-" and an empty word are operands, as is everything after "--".
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            if (!arguments.directory) {
                arguments.directory = std::string(arg);
            } else if (!extra) {
                // Only remembered here, not refused yet, so that a --help further on still wins:
                // "a b --help" prints the help. Further operands are dropped, as one is enough for
                // the error.
                extra = std::string(arg);
            }
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg.starts_with("--")) {
            // Without a '=' the find gives npos and the name is the whole word.
            const std::string_view name = arg.substr(0, arg.find('='));
            // As getopt_long: the whole name, or a beginning that only one option has.
            const OptionRow* row = nullptr;
            std::string candidates;
            for (const OptionRow& option : option_table) {
                if (option.long_name == name) {
                    row = &option;
                    // An exact name beats longer ones that begin with it, so matches from earlier
                    // rows must not count as an ambiguity.
                    candidates.clear();
                    break;
                }
                if (option.long_name.starts_with(name)) {
                    candidates += " '" + std::string(option.long_name) + "'";
                    row = row == nullptr ? &option : row;
                }
            }
            if (row == nullptr)
                return usage_error("unrecognized option '" + commands::shown(arg) + "'");
            // Each candidate starts with a space, so one found after position 0 means at least
            // two. For --no- the text is " '--no-backup' '--no-mouse'", with the second space at
            // 14; for --no-b there is none.
            if (candidates.find(' ', 1) != std::string::npos) {
                return usage_error("option '" + commands::shown(name) +
                                   "' is ambiguous; possibilities:" + candidates);
            }
            // The sizes differ only when a '=' was cut off, as in --help=x. No option takes a
            // value, so even an empty one is refused.
            if (name.size() != arg.size()) {
                return usage_error("option '" + std::string(row->long_name) +
                                   "' doesn't allow an argument");
            }
            arguments.*row->flag = true;
        } else {
            for (const char letter : arg.substr(1)) {
                const OptionRow* row = nullptr;
                for (const OptionRow& option : option_table) {
                    if (option.short_name == letter) row = &option;
                }
                if (row == nullptr) {
                    return usage_error("invalid option -- '" +
                                       commands::shown(std::string_view(&letter, 1)) + "'");
                }
                arguments.*row->flag = true;
                // The rest of the group is skipped: -hx prints the help, but -xh fails at x.
                if (arguments.help || arguments.version) break;
            }
        }
    }
    if (!arguments.help && !arguments.version && extra) {
        // A first word that names nothing there was meant as a command.
        std::error_code error;
        // extra is set only after directory, so the dereference is valid. The error_code overload
        // does not throw; a path that cannot be examined counts as not existing. With "dmp a.SAV"
        // and no dmp there, the answer suggests a command instead of complaining about the second
        // word.
        if (!std::filesystem::exists(*arguments.directory, error)) {
            return usage_error("'" + commands::shown(*arguments.directory) +
                               "' is no command; did you mean '" +
                               std::string(commands::nearest_command(*arguments.directory)) + "'?");
        }
        return usage_error("extra operand '" + commands::shown(*extra) + "'");
    }
    return std::nullopt;
}

// Help and version go to standard output, whose failure is an error like any other.
int print(const char* text) {
    // The flush makes buffered output fail here, while the status can still say so; at exit a full
    // disk would go unnoticed. The checks run in order and stop at the first failure, whose errno
    // is then printed.
    if (!commands::write_text(stdout, text) || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "fenedit: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// The picker starts in the working directory, so DIR becomes it, once it is known to be a folder
// that can be listed: said now, while the terminal is still as the shell left it.
bool enter_directory(const std::string& directory) {
    // A returned text is the reason for refusal; none means success. If save_path is non-empty
    // afterwards, flow::main shows that file's roster first.
    if (const auto problem = host::enter_start_directory(directory, commands::shown(directory),
                                                         character::save_path)) {
        commands::write_text(stderr, "fenedit: " + *problem + "\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    host::prepare_process();
    // Windows' argv loses the names its ANSI code page has no character for: UTF-8 from UTF-16.
    std::vector<std::string> words = commands::process_arguments(argc, argv);
    // Comes before option parsing, so a command's own options such as --dry-run never meet
    // option_table. The words are moved away and must not be used after this.
    if (commands::names_command(words)) return commands::command_main(std::move(words));
    Arguments arguments;
    if (const std::optional<int> status = parse_arguments(words, arguments)) return *status;
    if (arguments.help) {
        return print((std::string(help_text) + host::console_help + report_text).c_str());
    }
    if (arguments.version) return print(version_text);
    // Both switches are set before run_on_console, as the editor runs entirely inside that call.
    if (arguments.no_backup) character::backups_enabled = false;
    if (arguments.no_mouse) host::mouse_off();
    // Reached only when neither help nor version was asked for, so "nosuch --help" never tries the
    // folder.
    if (arguments.directory && !enter_directory(*arguments.directory)) return 2;
    return host::run_on_console(flow::main);
}
