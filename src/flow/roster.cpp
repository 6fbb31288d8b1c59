// The party roster: the four names as the save file holds them, a bar to choose a member, and
// the character sheet for the one chosen.
#include "flow/roster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "character/record.h"
#include "character/record_screens.h"
#include "character/sheet.h"
#include "flow/member_copy.h"
#include "flow/store_character.h"
#include "screen/help_window.h"
#include "screen/keyboard.h"
#include "screen/kit.h"

namespace flow {
namespace {

using character::party_slot;

constexpr int window_top = 8, window_left = 4, window_right = 32;
constexpr int window_bottom = 9 + character::party_size;
constexpr std::uint8_t window_attribute = 0x71;
constexpr int legend_column = 11;
constexpr std::uint8_t legend_attribute = 0x74;
constexpr const char* legend = " Esc to Quit ";

constexpr int first_line = 9;
constexpr int name_column = 7, name_width = 23;
constexpr std::uint8_t name_attribute = 0x70;
constexpr int bar_column = 6, bar_width = 25;
constexpr std::uint8_t bar_attribute = 0x5E;

constexpr std::array<screen::HelpKey, 8> roster_help_keys = {{
    {"Up, Down", "choose a member"},
    {"Enter", "the member's sheet"},
    {"c", "copy the member"},
    {"v", "put the copy here"},
    {"Esc", "back to the file picker"},
    {"Ctrl+L", "draw again"},
    {"F1, ?", "this help"},
    {"a click", "choose; again: open"},
}};

// A name's text, never past its 23 characters.
std::string_view text_of(const std::array<char, 24>& name) {
    const auto end = std::find(name.begin(), name.begin() + name_width, '\0');
    return std::string_view(name.data(), static_cast<std::size_t>(end - name.begin()));
}

void paint_bar(std::uint8_t attribute) {
    screen::set_cursor(first_line + party_slot, bar_column);
    screen::recolor_cells(attribute, bar_width);
}

void move_bar(int step) {
    const int slot = party_slot + step;
    if (slot < 0 || slot >= character::party_size) return;  // the bar does not wrap
    paint_bar(name_attribute);
    party_slot = slot;
    paint_bar(bar_attribute);
}

// Blanks the line's 23 cells first, so a shorter name leaves nothing of the old one.
void rewrite_line(int slot, std::uint8_t attribute, std::string_view name) {
    const int row = first_line + slot;
    for (int i = 0; i < name_width; ++i) screen::print_at(row, name_column + i, attribute, " ");
    screen::print_at(row, name_column, attribute, name);
}

// The list is the roster's only copy of the names, so the name comes back from the screen.
void take_name_from_line() {
    for (int i = 0; i < name_width; ++i) {
        screen::set_cursor(first_line + party_slot, name_column + i);
        character::real_name[static_cast<std::size_t>(i)] =
            static_cast<char>(screen::read_screen_char().character);
    }
    character::real_name[name_width] = '\0';
    screen::trim_trailing_blanks(character::real_name.data());
}

// What a click on the roster means: a member's line, the legend (Esc), or nothing.
enum class RosterClick { member, quit, nothing };

RosterClick clicked(host::MouseEvent click, int& slot) {
    constexpr int legend_width = static_cast<int>(std::string_view(legend).size());
    if (click.row == window_bottom && click.column >= legend_column &&
        click.column < legend_column + legend_width) {
        return RosterClick::quit;
    }
    slot = click.row - first_line;
    const bool on_line = slot >= 0 && slot < character::party_size && click.column >= bar_column &&
                         click.column < bar_column + bar_width;
    return on_line ? RosterClick::member : RosterClick::nothing;
}

// The lines show what the file now holds (the bar is drawn over them again); if it cannot be
// read, the old lines stay, and the user has been told.
void reread_names() {
    character::PartyNames names{};
    if (character::read_names(names) != character::SaveFailure::none) return;
    for (int slot = 0; slot < character::party_size; ++slot) {
        rewrite_line(slot, name_attribute, text_of(names[static_cast<std::size_t>(slot)]));
    }
}

void edit_highlighted_member() {
    take_name_from_line();
    if (!character::edit_character()) return;  // it opened no window and has told the user
    const bool save = character::is_save_key(screen::current_key());
    const bool saved = save && store_character();
    screen::close_window();
    if (saved) {
        rewrite_line(party_slot, bar_attribute, text_of(character::real_name));
    } else if (save) {
        reread_names();  // another program may have changed the file
    }
}

}  // namespace

bool list_party_names() {
    character::PartyNames names{};
    if (!character::read_party_names(names)) return false;
    for (int k = 0; k < character::party_size; ++k) {
        screen::print_at(first_line + k, name_column, name_attribute,
                         text_of(names[static_cast<std::size_t>(k)]));
    }
    return true;
}

void show_roster() {
    party_slot = 0;
    if (!character::check_save_file()) return;
    if (screen::open_window(window_top, window_left, window_bottom, window_right, 0,
                            window_attribute, window_attribute) == 0) {
        return;  // drawing without a window would leave its cells on the backdrop for good
    }
    screen::print_at(window_bottom, legend_column, legend_attribute, legend);
    if (list_party_names()) {
        for (;;) {
            paint_bar(bar_attribute);
            screen::read_key();
            const host::Key key = screen::current_key();
            if (key == host::key_up) {
                move_bar(-1);
            } else if (key == host::key_down) {
                move_bar(1);
            } else if (key == host::key_enter) {
                edit_highlighted_member();
            } else if (key == host::key_esc) {
                break;
            } else if (key == host::plain_key('c')) {
                copy_member();
            } else if (key == host::plain_key('v')) {
                if (paste_member()) reread_names();
            } else if (key == host::key_f1 || key == host::plain_key('?')) {
                screen::show_help("Keys of the party roster", roster_help_keys);
            } else if (const auto click = screen::last_click()) {
                // A click chooses a member; on the chosen one it opens the sheet, as Enter.
                int slot = 0;
                const RosterClick where = clicked(*click, slot);
                if (where == RosterClick::quit) break;
                if (where == RosterClick::member && slot == party_slot) {
                    edit_highlighted_member();
                } else if (where == RosterClick::member) {
                    move_bar(slot - party_slot);
                }
            }
        }
    }
    screen::close_window();
}

}  // namespace flow
