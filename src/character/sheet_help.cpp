#include "character/sheet_help.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "character/character_state.h"
#include "character/sheet_layout.h"
#include "screen/help_window.h"

namespace character {
namespace {

constexpr std::array<screen::HelpKey, 12> sheet_help_keys = {{
    {"Up, Down", "choose a value"},
    {"Left, Right", "down or up by 1"},
    {"PgUp, PgDn", "up or down by 10"},
    {"0 to 9", "type a number"},
    {"Tab", "every number to 99"},
    {"Enter", "edit a name"},
    {"Esc", "leave, no save"},
    {"F10, Ctrl+S, Alt+0", "save and leave"},
    {"u, Alt+Backspace", "undo a change"},
    {"Ctrl+R, Ctrl+Y", "redo"},
    {"Ctrl+L", "draw again"},
    {"F1, ?", "this help"},
}};

// Where the second value of a line starts: the right column of the keys above.
constexpr std::size_t second_half = 37;

// A row's label as the sheet shows it, without its padding and colon.
std::string_view label_of(std::size_t row) {
    const LabelLine& line = sheet_labels[row % sheet_labels.size()];
    std::string_view label = row < sheet_labels.size() ? line.left : line.right;
    label.remove_suffix(1);
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    return label;
}

// Numbers right-justified in three cells, so that the arrows of a column line up.
std::string shown(std::size_t row, std::uint16_t value) {
    if (static_cast<int>(row) == sex_row) return value == 0 ? "Male" : "Female";
    std::string text = std::to_string(value);
    return std::string(text.size() < 3 ? 3 - text.size() : 0, ' ') + text;
}

// "text old -> new", appended to: g++ 12 at -O3 takes prepending to a temporary for an overlap
// (-Wrestrict).
std::string change(std::string text, std::string_view was, std::string_view is) {
    text += was;
    text += " -> ";
    text += is;
    return text;
}

}  // namespace

std::vector<std::string> changed_value_lines(const SheetValues& opened, const SheetValues& now,
                                             int rows) {
    std::vector<std::string> names, values;
    if (opened.nickname != now.nickname) {
        names.push_back(change("Nickname: ", opened.nickname.data(), now.nickname.data()));
    }
    if (opened.real_name != now.real_name) {
        names.push_back(change("Real name: ", opened.real_name.data(), now.real_name.data()));
    }
    for (std::size_t row = age_row; row < sheet_layout.size(); ++row) {
        const std::uint16_t was = opened.fields[row - 2], is = now.fields[row - 2];
        if (was == is) continue;
        std::string label(label_of(row));
        label.resize(19, ' ');
        values.push_back(change(std::move(label), shown(row, was), shown(row, is)));
    }
    std::vector<std::string> lines;
    if (names.empty() && values.empty()) {
        lines.emplace_back("No value has changed since the sheet opened.");
        return lines;
    }
    lines.emplace_back("Changed since the sheet opened (old -> new):");
    for (std::string& name : names) lines.push_back(std::move(name));
    for (std::size_t i = 0; i < values.size(); i += 2) {
        std::string line = values[i];
        if (i + 1 < values.size()) {
            line.resize(second_half, ' ');
            line += values[i + 1];
        }
        lines.push_back(std::move(line));
    }
    const auto most = static_cast<std::size_t>(std::max(rows, 2));
    if (lines.size() > most) {
        // What is left out: the values of the lines cut, counted from the lines they held.
        std::size_t left_out = 0;
        for (std::size_t i = most - 1; i < lines.size(); ++i) {
            left_out += i < 1 + names.size() ? 1 : (lines[i].size() > second_half ? 2 : 1);
        }
        lines.resize(most - 1);
        std::string more = "... and ";
        more += std::to_string(left_out);
        more += " more";
        lines.push_back(std::move(more));
    }
    return lines;
}

void show_sheet_help() {
    const std::vector<std::string> changes =
        changed_value_lines(character_state.sheet_history.opened, sheet_values(),
                            screen::help_rows_left(sheet_help_keys.size()));
    screen::show_help("Keys of the character sheet", sheet_help_keys, changes);
}

}  // namespace character
