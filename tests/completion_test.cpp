// The completion scripts run in the shells that are here, with the words a user types in a
// folder of saves, other files and a subfolder; what each offers is what may go there.
#include "commands/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/field_names.h"
#include "support/temp_directory.h"

namespace {

using Words = std::set<std::string>;
using test::attribute_names;
using test::skill_names;
using test::top_fields;

// Both tests lean on this list. Bash must offer exactly these names, plus the saves, as the first
// word, so a command added to the program but not here fails that comparison. The script test
// looks for them in all three scripts.
const std::vector<std::string> command_names = {"dump", "get",     "set",     "apply",
                                                "diff", "backups", "restore", "completion"};

// Runs the command through sh and gathers what it writes to stdout; stderr isn't caught and the
// exit status is dropped. A pipe that can't be opened gives an empty string, the same as a command
// that prints nothing.
std::string output_of(const std::string& command) {
    std::string out;
    // pclose as the deleter closes the pipe and waits for the shell on the way out; unique_ptr
    // doesn't call it for a null pointer, so the early return is fine.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    // A short read is still appended by its count, so the buffer needs no terminating zero; a
    // count of 0, at the end or on an error, stops the loop.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        out.append(buffer, got);
    }
    return out;
}

bool have(const char* shell) {
    // `command -v` exits with 0 when the shell is found on the PATH, and its output is thrown away
    // to keep the test log readable.
    return std::system(("command -v " + std::string(shell) + " >/dev/null 2>&1").c_str()) == 0;
}

// Keeps the scripts in a folder of their own, apart from the one completion runs in; in one
// folder, fenedit.bash and the others would turn up among the files offered.
class Completion : public testing::Test {
  protected:
    void SetUp() override {
        // The names cover an upper and a lower case extension, a space inside a name, and a file
        // that isn't a save.
        for (const char* name : {"A.SAV", "b.sav", "My Party.SAV", "notes.txt"})
            dir.make_file(name);
        dir.make_directory("saves");
        for (const char* shell : {"bash", "zsh", "fish"}) {
            // A shell without a script gets an empty file. Sourcing that works but defines no
            // _fenedit, so nothing is offered and the cases that expect words fail.
            scripts.make_file(std::string("fenedit.") + shell,
                              commands::completion_script(shell).value_or(""));
        }
    }
    // What bash offers with the cursor at the end of `line`.
    Words bash_offers(const std::string& line) const {
        // Sets by hand what bash sets when Tab is pressed: the line, and the cursor as its length,
        // ${#1}. COMP_WORDS isn't set, so the function has to find the words from the line itself.
        // The cd comes first because file names are offered relative to the current folder.
        const std::string script = "cd '" + dir.inside() + "' && source '" +
                                   scripts.inside("fenedit.bash") + "' && " +
                                   "COMP_LINE=\"$1\" COMP_POINT=${#1} && _fenedit && " +
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"";
        // The script is quoted a second time for the sh that popen starts, as it holds single
        // quotes of its own. The `bash` after it becomes $0 and the line $1, so the line is never
        // parsed as shell code. The two options keep the user's startup files out.
        const std::string out = output_of("bash --norc --noprofile -c '" + quoted(script) +
                                          "' bash '" + quoted(line) + "'");
        Words words;
        std::istringstream lines(out);
        // Splitting at newlines only keeps "My Party.SAV" one word. The set drops order and
        // duplicates, so neither is tested.
        for (std::string word; std::getline(lines, word);) {
            // With an empty COMPREPLY, printf still prints one blank line; skipping it makes
            // "nothing offered" an empty set.
            if (!word.empty()) words.insert(word);
        }
        return words;
    }
    // `text` inside single quotes for sh.
    static std::string quoted(const std::string& text) {
        std::string out;
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes it'\''s.
        for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out;
    }

    test::TempDir dir, scripts;
};

// Whether `word` stands in `script` as a word of a list.
bool holds_word(const std::string& script, const std::string& word) {
    // Goes on to later finds when one is only part of a longer word: looking for "diff", a hit
    // inside "--diff" has '-' before it and doesn't count. Restarting one character on can't miss
    // an overlapping hit.
    for (std::size_t at = script.find(word); at != std::string::npos;
         at = script.find(word, at + 1)) {
        // The script's two ends count as spaces, which also keeps the index within the string.
        const char before = at == 0 ? ' ' : script[at - 1];
        const char after = at + word.size() < script.size() ? script[at + word.size()] : ' ';
        // An '=' after the word isn't in the list, so "skills.stealth=" doesn't pass for
        // "skills.stealth". A newline ends a word but doesn't start one.
        if (std::string(" (\"").find(before) != std::string::npos &&
            std::string(" )\"\n").find(after) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Joins the lists into one set, with `end` put after each word; a name in two lists counts once.
Words all_of(std::initializer_list<std::vector<std::string>> lists, const std::string& end = "") {
    Words words;
    for (const auto& list : lists) {
        for (const std::string& word : list) words.insert(word + end);
    }
    return words;
}

TEST_F(Completion, BashOffersWhatMayGoWhereTheCursorIs) {
    if (!have("bash")) GTEST_SKIP() << "no bash here";
    // notes.txt is left out because it isn't a save, while the subfolder stays, as saves may lie
    // inside it. The other set is for the places that take any file, such as the second one of
    // apply and restore.
    const Words saves = {"A.SAV", "b.sav", "My Party.SAV", "saves"};
    const Words every_file = {"A.SAV", "b.sav", "My Party.SAV", "notes.txt", "saves"};
    Words commands_and_saves = all_of({command_names});
    commands_and_saves.insert(saves.begin(), saves.end());
    // Attributes and skills can be named with their group in front or without it; the top fields
    // have no such form.
    Words qualified;
    for (const std::string& name : attribute_names) qualified.insert("attributes." + name);
    for (const std::string& name : skill_names) qualified.insert("skills." + name);
    Words every_field = all_of({top_fields, attribute_names, skill_names});
    every_field.insert(qualified.begin(), qualified.end());
    // set takes name=value, so its fields are offered with the '=' already on.
    Words every_field_eq;
    for (const std::string& name : every_field) every_field_eq.insert(name + "=");

    struct Case {
        std::string line;
        Words offered;
    };
    // The space at the end of a line matters: "dump b" completes b, "dump " starts a new word.
    // Options and their values don't count as arguments, so after "--member 2" the save is still
    // to come. Shortened options work too: "--mem " offers member numbers, and "restore --no A.SAV
    // " is already at the second file.
    for (const Case& c : {
             Case{"fenedit ", commands_and_saves},
             Case{"fenedit d", {"dump", "diff"}},
             Case{"fenedit s", {"set", "saves"}},
             Case{"fenedit --no", {"--no-backup", "--no-mouse"}},
             Case{"fenedit --no-mouse ", commands_and_saves},
             Case{"fenedit -- ", saves},
             Case{"fenedit dump ", saves},
             Case{"fenedit dump b", {"b.sav"}},
             Case{"fenedit dump --", {"--member", "--schema"}},
             Case{"fenedit dump --member ", {"1", "2", "3", "4"}},
             Case{"fenedit dump --mem ", {"1", "2", "3", "4"}},
             Case{"fenedit dump --member 2 A", {"A.SAV"}},
             Case{"fenedit dump A.SAV ", {}},
             Case{"fenedit get A.SAV ", {"1", "2", "3", "4"}},
             Case{"fenedit get A.SAV 2 ", every_field},
             Case{"fenedit get A.SAV 2 st", {"strength", "stealth", "streetwise"}},
             Case{"fenedit get A.SAV 2 skills.st", {"skills.stealth", "skills.streetwise"}},
             Case{"fenedit get A.SAV 2 age ", {}},
             Case{"fenedit set A.SAV 2 ", every_field_eq},
             Case{"fenedit set A.SAV 2 st", {"strength=", "stealth=", "streetwise="}},
             Case{"fenedit set A.SAV 2 age=3 read", {"read_and_write="}},
             Case{"fenedit set A.SAV 2 age=", {}},
             Case{"fenedit set --no-b", {"--no-backup"}},
             Case{"fenedit set --no-backup A", {"A.SAV"}},
             Case{"fenedit apply --d", {"--dry-run", "--diff"}},
             Case{"fenedit apply --dry-run A.SAV n", {"notes.txt"}},
             Case{"fenedit apply A.SAV ", every_file},
             Case{"fenedit diff ", saves},
             Case{"fenedit diff --j", {"--json"}},
             Case{"fenedit diff A.SAV ", saves},
             Case{"fenedit diff A.SAV b.sav ", {}},
             Case{"fenedit backups ", saves},
             Case{"fenedit restore --no A.SAV ", every_file},
             Case{"fenedit completion ", {"bash", "zsh", "fish"}},
             Case{"fenedit completion z", {"zsh"}},
             Case{"fenedit dupm ", {}},
         }) {
        // Whole sets are compared, so an extra word fails as much as a missing one; the quotes in
        // the message show a trailing space.
        EXPECT_EQ(bash_offers(c.line), c.offered) << "'" << c.line << "'";
    }
}

// zsh and fish are not everywhere: each script holds every word to offer, and parses in its
// shell where that shell is here.
TEST_F(Completion, EveryScriptHoldsEveryCommandOptionAndField) {
    for (const char* shell : {"bash", "zsh", "fish"}) {
        SCOPED_TRACE(shell);
        const std::string script = commands::completion_script(shell).value_or("");
        // An empty script would fail for each word below, so the test stops here with one failure.
        ASSERT_FALSE(script.empty());
        // Two qualified names with '=' stand for their groups here; the full lists are checked
        // through bash in the test above.
        for (const std::string& word : all_of(
                 {command_names,
                  top_fields,
                  attribute_names,
                  skill_names,
                  {"--member", "--schema", "--dry-run", "--diff", "--no-backup", "--json", "--help",
                   "--version", "--no-mouse", "skills.stealth=", "attributes.divine_favor="}})) {
            EXPECT_TRUE(holds_word(script, word)) << word;
        }
        // With -n the shell parses the file without running it. Bash is left out because the test
        // above sources its script.
        if (std::string(shell) != "bash" && have(shell)) {
            EXPECT_EQ(std::system((std::string(shell) + " -n '" +
                                   scripts.inside(std::string("fenedit.") + shell) + "'")
                                      .c_str()),
                      0);
        }
    }
    EXPECT_FALSE(commands::completion_script("tcsh"));
}

}  // namespace
