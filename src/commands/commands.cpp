// Which command runs, with its command line checked first; the commands that read and change
// members.
#include "commands/commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "character/backup.h"
#include "commands/backup_commands.h"
#include "commands/command_line.h"
#include "commands/completion.h"
#include "commands/diff_command.h"
#include "commands/party_edit.h"
#include "commands/party_fields.h"
#include "commands/patch_input.h"

namespace commands {
namespace {

using character::PartyRead;

// Gives back the status to exit with, so a caller can say the error and return in one statement.
int bad_member(CommandIo& io, const std::string& text) {
    io.err += "fenedit: no member '" + shown(text) + "': members are 1 to 4\n";
    return refused;
}

int dump(const CommandLine& line, CommandIo& io) {
    // run_command lets a lone --schema through with no operands, so this must return before
    // operands[0] is read below.
    if (line.schema) {
        io.out += party_schema().dump(2) + "\n";
        return done;
    }
    std::optional<int> only;
    // The assignment inside the test runs only when --member was given. Without it `only` stays
    // empty, and that is what dump_party gets.
    if (line.member && !(only = member_number(*line.member))) return bad_member(io, *line.member);
    const std::string& path = line.operands[0];
    PartyRead read;
    if (const int status = read_save(path, read, io, Access::read)) return status;
    // With the replace handler, bytes that are not valid UTF-8 come out as the replacement
    // character; the default handler would throw from dump() instead.
    io.out += dump_party(party_of(read.bytes), file_name_of(path), only)
                  .dump(2, ' ', false, Json::error_handler_t::replace) +
              "\n";
    return done;
}

int get(const CommandLine& line, CommandIo& io) {
    const std::string& path = line.operands[0];
    const std::optional<int> member = member_number(line.operands[1]);
    if (!member) return bad_member(io, line.operands[1]);
    // Member and field are both checked before the file is opened, so a wrong name is refused with
    // status 1 even when FILE could not have been read.
    const std::optional<int> row = row_named(line.operands[2]);
    if (!row) {
        io.err += "fenedit: no field '" + shown(line.operands[2]) + "'\n";
        return refused;
    }
    PartyRead read;
    if (const int status = read_save(path, read, io, Access::read)) return status;
    io.out += value_text(party_of(read.bytes)[static_cast<std::size_t>(*member)], *row) + "\n";
    return done;
}

// A value from the command line as JSON: digits, after a minus sign or not, as a number (-0 is
// 0, as in JSON), anything else as a text.
Json value_of(const std::string& text) {
    // For "-5" sign is 1 and digits is "5", which gives -5. A lone "-" leaves digits empty and
    // stays a text, and so does "+5", since a plus is no digit.
    const std::size_t sign = text.starts_with('-') ? 1 : 0;
    const std::string digits = text.substr(sign);
    // Nine digits at most keep stoull from overflowing and the number well inside int64_t:
    // "999999999" becomes a number, while "1234567890" is passed on as a text.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return Json(text);
    }
    const auto number = static_cast<std::int64_t>(std::stoull(digits));
    return Json(sign != 0 ? -number : number);
}

// Takes all the pairs or none. Each pair changes a copy of the party in memory, and write_changes
// is reached only when no pair was refused.
int set(const CommandLine& line, CommandIo& io) {
    const std::string& path = line.operands[0];
    const std::optional<int> member = member_number(line.operands[1]);
    if (!member) return bad_member(io, line.operands[1]);
    PartyRead read;
    if (const int status = read_save(path, read, io, Access::write)) return status;
    Party party = party_of(read.bytes);
    // Kept apart from `party`, which changes pair by pair, so that take_value still gets the
    // member as the file had it when it handles a later pair.
    const Party as_read = party;
    const auto k = static_cast<std::size_t>(*member);
    bool refusing = false;
    std::vector<int> rows_given;
    // Operands 0 and 1 are FILE and MEMBER; the pairs start at 2. The loop goes on after a bad
    // pair so that one run reports them all.
    for (std::size_t i = 2; i < line.operands.size(); ++i) {
        const std::string& pair = line.operands[i];
        // Only the first '=' divides the pair, so a value may hold more of them. With no '=' at
        // all, substr(0, npos) makes `name` the whole operand, which the message then shows.
        const std::size_t equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        const std::optional<int> row = row_named(name);
        std::string why;
        if (equals == std::string::npos) {
            why = "not FIELD=VALUE";
        } else if (!row) {
            why = "no such field";
        } else if (std::find(rows_given.begin(), rows_given.end(), *row) != rows_given.end()) {
            // Which of the two was meant cannot be told.
            why = "given twice";
        } else {
            // Noted before the value is tried, so a second pair for the field is called a repeat
            // even if the first value was refused. Rows are compared, not spellings: two names
            // that row_named finds the same row for count as one field.
            rows_given.push_back(*row);
            const std::string text = pair.substr(equals + 1);
            // A name is always a text, even one of digits.
            const Json value = kind_of(*row) == RowKind::name ? Json(text) : value_of(text);
            why = take_value(party[k], as_read[k], *row, value);
        }
        if (!why.empty()) {
            io.err += "fenedit: " + shown(name) + ": " + why + "\n";
            refusing = true;
        }
    }
    if (refusing) {
        io.err += "fenedit: nothing was written\n";
        return refused;
    }
    return write_changes(path, read, party, io);
}

int apply(const CommandLine& line, CommandIo& io) {
    const std::string& path = line.operands[0];
    // Without a PATCH operand the patch comes from standard input, just as with "-".
    const bool from_input = line.operands.size() < 2 || line.operands[1] == "-";
    std::string why;
    std::optional<std::string> text =
        from_input ? read_patch(io.input, why) : read_patch_file(line.operands[1], why);
    // `why` is shared by the reading and the parsing. Parsing is skipped after a failed read,
    // which keeps the reader's reason for the message below.
    std::optional<Json> patch;
    if (text) patch = parse_patch(*text, why);
    text.reset();  // the parsed patch is all that is needed now
    if (!patch) {
        io.err += "fenedit: " + (from_input ? "standard input" : shown(line.operands[1])) + ": " +
                  why + "\n";
        return refused;
    }
    // The save is read only once the patch is complete, so waiting on standard input does not
    // lengthen the time between reading the save and writing it.
    PartyRead read;
    // A dry run only reads.
    if (const int status = read_save(path, read, io, line.dry_run ? Access::read : Access::write)) {
        return status;
    }
    Party party = party_of(read.bytes);
    // Works on `party` in place. If anything is refused, that copy is dropped whole and the file
    // stays as it was.
    const std::vector<std::string> refusals = apply_patch(party, *patch);
    for (const std::string& refusal : refusals) io.err += "fenedit: " + refusal + "\n";
    if (!refusals.empty()) {
        io.err += "fenedit: nothing was written\n";
        return refused;
    }
    // run_command accepts --diff only together with --dry-run, so this case must come before the
    // plain dry run, which would otherwise take it. Neither of them writes.
    if (line.diff) {
        // Its status stays apply's (1 is a refused patch); the lines say what would change.
        print_difference(party_of(read.bytes), party, false, io);
        return done;
    }
    if (line.dry_run) {
        io.out += dump_party(party, file_name_of(path))
                      .dump(2, ' ', false, Json::error_handler_t::replace) +
                  "\n";
        return done;
    }
    return write_changes(path, read, party, io);
}

// One row drives everything about a command: finding it, checking its options and operand count,
// its usage line, the nearest-name search and the completion scripts.
struct CommandRow {
    std::string_view name;
    const char* usage;
    std::vector<std::string_view> options;
    // Both bounds are inclusive.
    std::size_t least_operands, most_operands;
    // Called only after the count is checked, so it may index operands up to least_operands - 1
    // without a test. The exception is dump, which can be called with --schema and no operands.
    int (*run)(const CommandLine&, CommandIo&);
};

// The order of rows matters: command_options gives it on to its callers, and nearest_command
// settles ties by it. A new row also needs one in completion.cpp's operand_kinds, or the scripts
// get no case for it.
const std::array<CommandRow, 8>& command_table() {
    static const std::array<CommandRow, 8> table = {{
        {"dump", "dump FILE [--member N] | dump --schema", {"--member", "--schema"}, 1, 1, dump},
        {"get", "get FILE MEMBER FIELD", {}, 3, 3, get},
        {"set", "set [--no-backup] FILE MEMBER FIELD=VALUE...", {"--no-backup"}, 3, 99, set},
        {"apply",
         "apply [--dry-run [--diff]] [--no-backup] FILE [PATCH]",
         {"--dry-run", "--diff", "--no-backup"},
         1,
         2,
         apply},
        {"diff", "diff [--json] FILE [OTHER | -]", {"--json"}, 1, 2, diff},
        {"backups", "backups FILE", {}, 1, 1, list_backups},
        {"restore", "restore [--no-backup] FILE [BACKUP]", {"--no-backup"}, 1, 2, restore},
        {"completion", "completion bash|zsh|fish", {}, 1, 1, completion},
    }};
    return table;
}

}  // namespace

bool is_command(std::string_view name) {
    for (const CommandRow& row : command_table()) {
        if (row.name == name) return true;
    }
    return false;
}

// Fills a table of edit distances for each command and keeps the least. For "gte", "get" costs 1
// (one swap) and "set" costs 2 (a swap and a wrong letter), so "get" is returned. There is no
// upper limit: even a word unlike them all gets some command.
std::string_view nearest_command(std::string_view word) {
    std::string_view nearest;
    std::size_t fewest = std::string::npos;
    for (const CommandRow& row : command_table()) {
        const std::string_view name = row.name;
        // Slips between the first i letters of word and the first j of name, by rows.
        std::vector<std::vector<std::size_t>> slips(word.size() + 1,
                                                    std::vector<std::size_t>(name.size() + 1));
        for (std::size_t i = 0; i <= word.size(); ++i) {
            for (std::size_t j = 0; j <= name.size(); ++j) {
                // Against an empty beginning, every letter of the other is one slip; one of i and
                // j is 0, so the sum is that length.
                if (i == 0 || j == 0) {
                    slips[i][j] = i + j;
                    continue;
                }
                slips[i][j] =
                    std::min({slips[i - 1][j] + 1, slips[i][j - 1] + 1,
                              slips[i - 1][j - 1] + (word[i - 1] == name[j - 1] ? 0 : 1)});
                // Two neighbouring letters swapped cost one slip here, where the step above would
                // count two.
                if (i > 1 && j > 1 && word[i - 1] == name[j - 2] && word[i - 2] == name[j - 1]) {
                    slips[i][j] = std::min(slips[i][j], slips[i - 2][j - 2] + 1);
                }
            }
        }
        // Strictly less, so of equally near names the first in the table wins.
        if (slips[word.size()][name.size()] < fewest) {
            fewest = slips[word.size()][name.size()];
            nearest = name;
        }
    }
    return nearest;
}

std::vector<CommandOptions> command_options() {
    std::vector<CommandOptions> all;
    for (const CommandRow& row : command_table()) all.push_back({row.name, row.options});
    return all;
}

// Finds the row, parses against that row's options, checks the count and only then runs the
// command. An empty list or an unknown name matches no row and falls through to the last message.
int run_command(const std::vector<std::string>& arguments, CommandIo& io) {
    for (const CommandRow& row : command_table()) {
        if (arguments.empty() || row.name != arguments[0]) continue;
        std::string error;
        const std::optional<CommandLine> line = parse_command_line(arguments, row.options, error);
        const std::size_t count = line ? line->operands.size() : 0;
        // "dump --schema" has 0 operands, below dump's least of 1, and is let through by this
        // flag. With a FILE or --member beside it, it is an error.
        const bool schema_alone = line && line->schema && count == 0 && !line->member;
        if (line && !schema_alone && line->schema) error = "--schema takes no FILE";
        if (line && line->diff && !line->dry_run) error = "--diff needs --dry-run";
        // Checked only while there is no error yet, so a more exact message is not replaced by one
        // about the count.
        if (line && error.empty() && !schema_alone &&
            (count < row.least_operands || count > row.most_operands)) {
            error = count < row.least_operands ? "missing operand" : "extra operand";
        }
        // Below this `line` is dereferenced untested, so parse_command_line must leave a text in
        // `error` whenever it returns nothing.
        if (!error.empty()) {
            io.err +=
                "fenedit: " + error + "\nUsage: fenedit " + row.usage + "\nTry 'fenedit --help'.\n";
            return usage;
        }
        // A setting shared outside this function, so it is assigned on every run and before the
        // command starts. Commands without the --no-backup option leave it true.
        character::backups_enabled = !line->no_backup;
        return row.run(*line, io);
    }
    io.err += "fenedit: no such command\n";
    return usage;
}

}  // namespace commands
