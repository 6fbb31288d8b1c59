// One way of completing for all three shells: the words before the cursor give the command and
// how many operands it has; the operand's kind says what may go there. Each shell's script is
// a fixed text with the lists put in.
#include "commands/completion.h"

#include <array>
#include <vector>

#include "commands/party_edit.h"
#include "commands/party_fields.h"

namespace commands {
namespace {

// What an operand is, by its place after the command; the last kind of a command that takes
// any number of its operands repeats.
struct OperandKinds {
    // Must be spelled as in the command table, since kinds_of finds the row by this name; the
    // order of the rows does not matter.
    std::string_view command;
    std::vector<std::string_view> kinds;  // save, member, field, field=, file, shell
    // Set for "set" alone, whose FIELD=VALUE operands may go on; for the others nothing is offered
    // past the last kind.
    bool last_repeats = false;
};

// The kinds are the words the scripts' own case statements test, so a new kind needs a branch in
// all three scripts.
const std::array<OperandKinds, 8>& operand_kinds() {
    static const std::array<OperandKinds, 8> table = {{
        {"dump", {"save"}},
        {"get", {"save", "member", "field"}},
        {"set", {"save", "member", "field="}, true},
        {"apply", {"save", "file"}},
        {"diff", {"save", "save"}},
        {"backups", {"save"}},
        {"restore", {"save", "file"}},
        {"completion", {"shell"}},
    }};
    return table;
}

// Offered until a command is named, after which that command's own options replace them. They are
// written out here, while the commands' options come from the command table.
constexpr std::string_view top_options = "--help --version --no-backup --no-mouse";
constexpr std::string_view shells = "bash zsh fish";

// No words give an empty text, so a command without options ends up with an empty list in its
// script.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// Every name a FIELD may be given by, bare and with its group, each followed by `end`.
std::string field_words(std::string_view end) {
    std::vector<std::string> words;
    // Bare names come first, then the grouped ones. With "=" as `end`, a field n in group g gives
    // "n=" here and "g.n=" in the second pass; a field without a group is listed once.
    for (const FieldName& field : field_names()) words.push_back(field.name + std::string(end));
    for (const FieldName& field : field_names()) {
        if (!field.group.empty()) {
            words.push_back(std::string(field.group) + "." + field.name + std::string(end));
        }
    }
    return joined(words);
}

std::string command_words() {
    std::vector<std::string> words;
    for (const CommandOptions& command : command_options()) words.emplace_back(command.name);
    return joined(words);
}

std::string options_of(const CommandOptions& command) {
    std::vector<std::string> words;
    for (const std::string_view option : command.options) words.emplace_back(option);
    return joined(words);
}

// The pointer is into a static table and stays valid; null means the command has no row.
const OperandKinds* kinds_of(std::string_view command) {
    for (const OperandKinds& row : operand_kinds()) {
        if (row.command == command) return &row;
    }
    return nullptr;
}

std::string kinds_text(const OperandKinds& row) {
    std::vector<std::string> words(row.kinds.begin(), row.kinds.end());
    return joined(words);
}

// The search goes on behind the text just put in, so the loop ends even if `by` holds the
// placeholder itself.
void replace(std::string& text, std::string_view placeholder, const std::string& by) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size())) {
        text.replace(at, placeholder.size(), by);
    }
}

// The per-command lines, in each shell's own form of a case.
std::string command_cases(std::string_view shell) {
    std::string cases;
    for (const CommandOptions& command : command_options()) {
        const OperandKinds* row = kinds_of(command.name);
        // A command without operand kinds gets no case, and the scripts' catch-all case then
        // offers nothing after it.
        if (row == nullptr) continue;
        const std::string name(command.name);
        const std::string repeats = row->last_repeats ? "1" : "0";
        // Fish needs a block of set lines. Bash and zsh share one form, which for get is "get)
        // options=(); kinds=(save member field); repeats=0 ;;". These names must be the variables
        // the scripts declare.
        if (shell == "fish") {
            cases += "        case " + name + "\n            set options " + options_of(command) +
                     "\n            set kinds " + kinds_text(*row) + "\n            set repeats " +
                     repeats + "\n";
        } else {
            cases += "        " + name + ") options=(" + options_of(command) + "); kinds=(" +
                     kinds_text(*row) + "); repeats=" + repeats + " ;;\n";
        }
    }
    return cases;
}

// Splits the line up to the cursor at blanks, adding an empty word after a trailing blank, and
// walks the words before the last. The first word that is no option names the command and loads
// its case; later ones raise n. After "fenedit get a.sav " n is 1, and kinds[1] is member, so 1 to
// 4 are offered. After "--" options are no longer recognised, and the word after --member is not
// counted. Once n passes the kinds, the last one serves again if repeats is set. The raw string
// keeps backslashes and quotes as the shell needs them.
constexpr const char* bash_script =
    R"(# bash completion for fenedit, made by: fenedit completion bash
_fenedit_saves() {
    compopt -o filenames 2>/dev/null
    local name
    while IFS= read -r name; do COMPREPLY+=("$name"); done < <(compgen -d -- "$1")
    while IFS= read -r name; do
        [[ -d $name ]] || COMPREPLY+=("$name")
    done < <(compgen -f -X '!*.[Ss][Aa][Vv]' -- "$1")
}

_fenedit_words() {
    local name
    while IFS= read -r name; do COMPREPLY+=("$name"); done < <(compgen -W "$1" -- "$2")
}

_fenedit() {
    COMPREPLY=()
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -ra words <<< "$line"
    if [[ ${#words[@]} -lt 2 || $line == *[[:space:]] ]]; then words+=(""); fi
    local cur=${words[-1]} command="" word ended=0 taking_member=0 n=0 i
    local -a options=(@TOP_OPTIONS@) kinds=(top)
    local repeats=0
    for ((i = 1; i < ${#words[@]} - 1; i++)); do
        word=${words[i]}
        if ((taking_member)); then
            taking_member=0
        elif [[ $ended == 0 && $word == -- ]]; then
            ended=1
        elif [[ $ended == 0 && $word == -* ]]; then
            # --member and each beginning of it that only it has takes the next word
            if [[ -n $command && ${#word} -gt 2 && --member == "$word"* ]]; then taking_member=1; fi
        elif [[ -z $command && $ended == 0 ]]; then
            command=$word
            case $command in
@CASES@                *) return ;;
            esac
        else
            ((n++))
        fi
    done
    if ((taking_member)); then _fenedit_words "1 2 3 4" "$cur"; return; fi
    if [[ $ended == 0 && $cur == -* ]]; then _fenedit_words "${options[*]}" "$cur"; return; fi
    local kind
    if ((n < ${#kinds[@]})); then
        kind=${kinds[n]}
    elif ((repeats)); then
        kind=${kinds[-1]}
    else
        return
    fi
    case $kind in
        top)
            if ((ended == 0)); then _fenedit_words "@COMMANDS@" "$cur"; fi
            _fenedit_saves "$cur" ;;
        save) _fenedit_saves "$cur" ;;
        member) _fenedit_words "1 2 3 4" "$cur" ;;
        field) _fenedit_words "@FIELDS@" "$cur" ;;
        field=)
            [[ $cur == *=* ]] && return
            compopt -o nospace 2>/dev/null
            _fenedit_words "@FIELDS_EQ@" "$cur" ;;
        file)
            compopt -o filenames 2>/dev/null
            local name
            while IFS= read -r name; do COMPREPLY+=("$name"); done < <(compgen -f -- "$cur") ;;
        shell) _fenedit_words "@SHELLS@" "$cur" ;;
    esac
}
complete -F _fenedit fenedit
)";

// The same walk as in bash, with zsh's own word list. Arrays count from 1 here, so the loop starts
// at 2, behind the program's name, and the kind is kinds[n + 1]. The saves' pattern ignores case
// and takes plain files. An empty suffix on the field= names keeps the cursor right behind the '='
// for the value. The test at the end serves both ways of loading: autoloaded, the text is itself
// the body of _fenedit and must call it; sourced, it only registers the function.
constexpr const char* zsh_script = R"(#compdef fenedit
# zsh completion for fenedit, made by: fenedit completion zsh

_fenedit() {
    local cur=${words[CURRENT]} command="" word
    local -i ended=0 taking_member=0 n=0 i repeats=0
    local -a options kinds
    options=(@TOP_OPTIONS@)
    kinds=(top)
    for ((i = 2; i < CURRENT; i++)); do
        word=${words[i]}
        if ((taking_member)); then
            taking_member=0
        elif ((!ended)) && [[ $word == -- ]]; then
            ended=1
        elif ((!ended)) && [[ $word == -* ]]; then
            if [[ -n $command && ${#word} -gt 2 && --member == ${word}* ]]; then taking_member=1; fi
        elif [[ -z $command ]] && ((!ended)); then
            command=$word
            case $command in
@CASES@                *) return 1 ;;
            esac
        else
            ((n++))
        fi
    done
    if ((taking_member)); then compadd -- 1 2 3 4; return; fi
    if ((!ended)) && [[ $cur == -* ]]; then compadd -- $options; return; fi
    local kind
    if ((n < ${#kinds})); then
        kind=${kinds[n + 1]}
    elif ((repeats)); then
        kind=${kinds[-1]}
    else
        return 1
    fi
    case $kind in
        top)
            ((ended)) || compadd -- @COMMANDS@
            _files -g '*.(#i)sav(-.)' ;;
        save) _files -g '*.(#i)sav(-.)' ;;
        member) compadd -- 1 2 3 4 ;;
        field) compadd -- @FIELDS@ ;;
        field=) [[ $cur == *=* ]] || compadd -S '' -- @FIELDS_EQ@ ;;
        file) _files ;;
        shell) compadd -- @SHELLS@ ;;
    esac
}

if [[ $funcstack[1] == _fenedit ]]; then
    _fenedit "$@"
else
    compdef _fenedit fenedit
fi
)";

// The same walk again: commandline -opc gives the words before the cursor and -ct the one being
// typed. The variables are declared before the loop because the cases use a plain set, which then
// changes these locals; declared inside a block, they would be gone at its end. Lists count from
// 1, hence n + 1. Candidates go out one to a line, and fish itself narrows them to the typed word,
// so most branches do not filter. The -f at the end turns off fish's own file names, which is why
// saves and files are listed by the function.
constexpr const char* fish_script =
    R"(# fish completion for fenedit, made by: fenedit completion fish
function __fenedit_saves
    for name in $argv[1]*
        if test -d $name
            echo $name/
        else if string match -qi -- '*.sav' $name
            echo $name
        end
    end
end

function __fenedit_complete
    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l command ''
    set -l ended 0
    set -l taking_member 0
    set -l n 0
    set -l options @TOP_OPTIONS@
    set -l kinds top
    set -l repeats 0
    for word in $words[2..-1]
        if test $taking_member = 1
            set taking_member 0
        else if test $ended = 0; and test "$word" = --
            set ended 1
        else if test $ended = 0; and string match -q -- '-*' $word
            if test -n "$command"; and test (string length -- $word) -gt 2; and string match -q -- "$word*" --member
                set taking_member 1
            end
        else if test -z "$command"; and test $ended = 0
            set command $word
            switch $command
@CASES@                case '*'
                    return
            end
        else
            set n (math $n + 1)
        end
    end
    if test $taking_member = 1
        printf '%s\n' 1 2 3 4
        return
    end
    if test $ended = 0; and string match -q -- '-*' $cur
        printf '%s\n' $options
        return
    end
    set -l kind
    if test $n -lt (count $kinds)
        set kind $kinds[(math $n + 1)]
    else if test $repeats = 1
        set kind $kinds[-1]
    else
        return
    end
    switch $kind
        case top
            test $ended = 1; or printf '%s\n' @COMMANDS@
            __fenedit_saves $cur
        case save
            __fenedit_saves $cur
        case member
            printf '%s\n' 1 2 3 4
        case field
            printf '%s\n' @FIELDS@
        case 'field='
            string match -q -- '*=*' $cur; or printf '%s\n' @FIELDS_EQ@
        case file
            __fish_complete_path $cur
        case shell
            printf '%s\n' @SHELLS@
    end
end

complete -c fenedit -f -a '(__fenedit_complete)'
)";

}  // namespace

// Picks the shell's template and then fills its placeholders; the result depends on nothing but
// the shell's name and the built-in tables.
std::optional<std::string> completion_script(std::string_view shell) {
    std::string script;
    if (shell == "bash") {
        script = bash_script;
    } else if (shell == "zsh") {
        script = zsh_script;
    } else if (shell == "fish") {
        script = fish_script;
    } else {
        return std::nullopt;
    }
    // The case lines sit two levels deeper in each script than where they are made.
    const std::string made = command_cases(shell);
    std::string cases;
    // Each line made ends in a newline, so `end` is always found, and the newline is copied along
    // with its line. The lines start with 8 blanks already; 8 more make 16, level with the
    // catch-all case that follows @CASES@ in each template.
    for (std::size_t at = 0; at < made.size();) {
        const std::size_t end = made.find('\n', at);
        cases += "        " + made.substr(at, end - at + 1);
        at = end + 1;
    }
    // @CASES@ stands at the very start of its line in the templates, since the lines put in bring
    // their own indent and final newline.
    replace(script, "@CASES@", cases);
    replace(script, "@TOP_OPTIONS@", std::string(top_options));
    replace(script, "@COMMANDS@", command_words());
    // The closing @ is part of the placeholder, so this does not touch @FIELDS_EQ@, which gets the
    // names with '=' in the next step.
    replace(script, "@FIELDS@", field_words(""));
    replace(script, "@FIELDS_EQ@", field_words("="));
    replace(script, "@SHELLS@", std::string(shells));
    return script;
}

// run_command has made sure of exactly one operand. The script goes to io.out alone, so the output
// can be saved or sourced as it is.
int completion(const CommandLine& line, CommandIo& io) {
    const std::optional<std::string> script = completion_script(line.operands[0]);
    if (!script) {
        io.err += "fenedit: no completion for '" + shown(line.operands[0]) +
                  "': the shells are bash, zsh and fish\n";
        // A wrong shell name counts as a mistake in the command line, status 2, not as a refused
        // value, status 1.
        return usage;
    }
    io.out += *script;
    return done;
}

}  // namespace commands
