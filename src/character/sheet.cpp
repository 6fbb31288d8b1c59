#include "character/sheet.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "character/character_state.h"
#include "character/record.h"
#include "character/record_screens.h"
#include "character/sheet_help.h"
#include "character/sheet_history.h"
#include "character/sheet_layout.h"
#include "character/sheet_text.h"
#include "host/backend.h"
#include "host/keys.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "screen/message.h"

namespace character {
namespace {

// The width is also the most characters edit_text_field lets in, so the array needs one more for
// the terminator: the nickname's nine cells need at least ten chars.
static_assert(sheet_layout[nickname_row].width < std::tuple_size_v<decltype(nickname)>);
static_assert(sheet_layout[real_name_row].width < std::tuple_size_v<decltype(real_name)>);

// The sex as the sheet opens, and as Left and Right leave it: the row's eight cells.
constexpr std::string_view opening_male = " Male", opening_female = " Female";
// Padded to one length so that going from female to male blanks the last two letters of the longer
// word.
constexpr std::string_view male = " Male   ", female = " Female ";

// The highlighted row, kept with the layer's run state.
int& current_row = character_state.sheet_row;

const SheetRow& layout(int row) {
    return sheet_layout[static_cast<std::size_t>(row)];
}

// Takes rows 2 to 29 only: the name rows hold no number, and row 0 or 1 would index outside the
// array. Row 12 gives element 10.
std::uint16_t& value_of(int row) {
    return character_fields[static_cast<std::size_t>(row - 2)];
}

void paint_bar(int row, std::uint8_t attribute) {
    screen::set_cursor(layout(row).screen_row, layout(row).column);
    screen::recolor_cells(attribute, layout(row).width);
}

// Prints three cells, so the fourth cell of the row's bar keeps the colour it had.
void show_number(int row, std::uint8_t attribute) {
    std::array<char, number_cells + 1> text{};
    screen::format_number(text, value_of(row), number_cells);
    screen::print_at(layout(row).screen_row, layout(row).column, attribute, text.data());
}

// The word of the value held, so a loaded 2 lowered to 1 still reads as female.
void show_value(int row) {
    if (row == sex_row) {
        screen::print_at(layout(row).screen_row, layout(row).column, bar_attribute,
                         value_of(row) == 0 ? male : female);
    } else {
        show_number(row, bar_attribute);
    }
}

// A name's whole field, so a shorter text leaves nothing of a longer one.
void show_name(int row, std::uint8_t attribute) {
    const SheetRow& at = layout(row);
    for (int i = 0; i < at.width; ++i)
        screen::print_at(at.screen_row, at.column + i, attribute, " ");
    screen::print_at(at.screen_row, at.column, attribute,
                     row == nickname_row ? nickname.data() : real_name.data());
}

bool row_differs(int row, const SheetValues& was) {
    if (row == nickname_row) return was.nickname != nickname;
    if (row == real_name_row) return was.real_name != real_name;
    return was.fields[static_cast<std::size_t>(row - 2)] != value_of(row);
}

// After an undo or a redo: only the rows whose values it changed are drawn again.
void show_changed_rows(const SheetValues& was) {
    for (int row = 0; row < static_cast<int>(sheet_layout.size()); ++row) {
        if (!row_differs(row, was)) continue;
        const std::uint8_t attribute = row == current_row ? bar_attribute : value_attribute;
        if (row == nickname_row || row == real_name_row) {
            show_name(row, attribute);
        } else if (row == sex_row) {
            screen::print_at(layout(row).screen_row, layout(row).column, attribute,
                             value_of(row) == 0 ? male : female);
        } else {
            show_number(row, attribute);
        }
    }
}

// Rows 2 and 4 to 29, in the order of their elements.
template <typename Visit>
void for_each_number_row(Visit visit) {
    for (int row = age_row; row < static_cast<int>(sheet_layout.size()); ++row) {
        if (row != sex_row) visit(row);
    }
}

// Each action returns whether the sheet goes on.
bool move_up() {
    paint_bar(current_row, value_attribute);
    // Up from row 0 wraps to row 29, the foot of the right-hand column; move_down wraps the other
    // way.
    current_row = current_row == 0 ? static_cast<int>(sheet_layout.size()) - 1 : current_row - 1;
    paint_bar(current_row, bar_attribute);
    return true;
}

bool move_down() {
    paint_bar(current_row, value_attribute);
    current_row = current_row == static_cast<int>(sheet_layout.size()) - 1 ? 0 : current_row + 1;
    paint_bar(current_row, bar_attribute);
    return true;
}

bool lower_by_one() {
    std::uint16_t& value = value_of(current_row);
    // Stops at 0, since the unsigned value would otherwise wrap to 65535.
    if (value > 0) value = static_cast<std::uint16_t>(value - 1);
    show_value(current_row);
    return true;
}

// A value loaded above the maximum stays as it is.
bool raise_by_one() {
    std::uint16_t& value = value_of(current_row);
    if (value < layout(current_row).maximum) value = static_cast<std::uint16_t>(value + 1);
    show_value(current_row);
    return true;
}

bool raise_by_ten() {
    std::uint16_t& value = value_of(current_row);
    const std::uint16_t maximum = layout(current_row).maximum;
    // The sum is taken in a wider type, so it cannot wrap at 16 bits. With a maximum of 99, 85
    // becomes 95, while 90 would reach 100 and is held at 99.
    value = value + 10u < maximum ? static_cast<std::uint16_t>(value + 10) : maximum;
    show_value(current_row);
    return true;
}

bool lower_by_ten() {
    std::uint16_t& value = value_of(current_row);
    // Compared before subtracting, as 7 less 10 would wrap: 7 and 10 both give 0, and 11 gives 1.
    value = value > 10 ? static_cast<std::uint16_t>(value - 10) : std::uint16_t{0};
    show_value(current_row);
    return true;
}

bool fill_to_maximum() {
    for_each_number_row([](int row) {
        value_of(row) = layout(row).maximum;
        show_number(row, value_attribute);
    });
    // The loop has just printed a highlighted number in the plain colour, so the bar is painted
    // again.
    paint_bar(current_row, bar_attribute);
    return true;
}

// Must run on a name row only, because any other row would pick real_name. The key table's
// name_rows and the test in take_click both see to that.
bool edit_name() {
    char* text = current_row == nickname_row ? nickname.data() : real_name.data();
    const SheetRow& row = layout(current_row);
    edit_text_field(text, row.screen_row, row.column, row.width);
    return true;
}

bool end_sheet() {
    return false;
}

// A digit typed on a number row sets the value to it; a second one on the same row soon after
// makes the two-digit number, one change with the first.
constexpr std::int64_t second_digit_ms = 1500;
FirstDigit& first_digit = character_state.first_digit;

void type_digit(std::uint16_t digit) {
    std::uint16_t& value = value_of(current_row);
    const std::uint16_t maximum = layout(current_row).maximum;
    const std::int64_t now = host::clock_ms();
    if (first_digit.row == current_row && now - first_digit.ms <= second_digit_ms) {
        if (first_digit.changed) forget_last_change();
        value = std::min(static_cast<std::uint16_t>(value * 10 + digit), maximum);
        show_value(current_row);
        note_change(first_digit.before);
        first_digit.row = -1;
        return;
    }
    const SheetValues before = sheet_values();
    value = std::min(digit, maximum);
    show_value(current_row);
    first_digit = FirstDigit{current_row, now, before, note_change(before)};
}

bool help() {
    show_sheet_help();
    return true;
}

bool undo() {
    const SheetValues was = sheet_values();
    if (undo_change()) show_changed_rows(was);
    return true;
}

bool redo() {
    const SheetValues was = sheet_values();
    if (redo_change()) show_changed_rows(was);
    return true;
}

// The sheet row a click is on: its label, the blank after it, or its value's cells.
std::optional<int> clicked_row(host::MouseEvent click) {
    for (int row = 0; row < static_cast<int>(sheet_layout.size()); ++row) {
        const SheetRow& at = layout(row);
        const bool left = row < static_cast<int>(sheet_labels.size());
        // The first line can stand for all of them because the labels are padded to 16 characters
        // on the left and 19 on the right. With the blank, a left row takes clicks from column 23
        // - 17 = 6 and a right row from 70 - 20 = 50.
        const LabelLine& labels = sheet_labels[0];
        const int label = static_cast<int>((left ? labels.left : labels.right).size()) + 1;
        if (click.row == at.screen_row && click.column >= at.column - label &&
            click.column < at.column + at.width) {
            return row;
        }
    }
    return std::nullopt;
}

// A click puts the bar on its row, and on the highlighted name edits it, as Enter; false when
// it ends the sheet (a click on the legend's Esc).
bool take_click(host::MouseEvent click) {
    if (click.row == esc_legend_row && click.column >= esc_legend_column &&
        click.column < esc_legend_column + esc_legend_width) {
        return false;
    }
    const std::optional<int> row = clicked_row(click);
    if (!row) return true;
    if (*row == current_row) {
        if (*row == nickname_row || *row == real_name_row) edit_name();
        return true;
    }
    paint_bar(current_row, value_attribute);
    current_row = *row;
    paint_bar(current_row, bar_attribute);
    return true;
}

// Sets of sheet rows, one bit per row.
constexpr std::uint32_t all_rows = (1u << sheet_layout.size()) - 1;
constexpr std::uint32_t name_rows = (1u << nickname_row) | (1u << real_name_row);
constexpr std::uint32_t value_rows = all_rows & ~name_rows;
// PgUp and PgDn leave the sex alone; only Left and Right step it between 0 and 1.
constexpr std::uint32_t number_rows = value_rows & ~(1u << sex_row);

struct SheetKey {
    host::Key key;
    std::uint32_t rows;  // where the key acts; elsewhere it does nothing
    bool (*act)();
    bool changes;  // what it does to the values is one change, for undo
};

// Each of these also needs an end_sheet entry in sheet_keys, as being listed here does not make a
// key end the sheet.
constexpr std::array<host::Key, 3> save_keys = {host::key_f10, host::key_ctrl_s, host::key_alt_0};

constexpr std::array<SheetKey, 18> sheet_keys = {{
    {host::key_up, all_rows, move_up, false},
    {host::key_down, all_rows, move_down, false},
    {host::key_left, value_rows, lower_by_one, true},
    {host::key_right, value_rows, raise_by_one, true},
    {host::key_pgup, number_rows, raise_by_ten, true},
    {host::key_pgdn, number_rows, lower_by_ten, true},
    {host::key_tab, all_rows, fill_to_maximum, true},
    {host::key_enter, name_rows, edit_name, true},
    {host::key_esc, all_rows, end_sheet, false},
    {host::key_f10, all_rows, end_sheet, false},
    {host::key_ctrl_s, all_rows, end_sheet, false},
    {host::key_alt_0, all_rows, end_sheet, false},
    {host::plain_key('u'), all_rows, undo, false},
    {host::key_alt_backspace, all_rows, undo, false},
    {host::key_ctrl_r, all_rows, redo, false},
    {host::key_ctrl_y, all_rows, redo, false},
    {host::key_f1, all_rows, help, false},
    {host::plain_key('?'), all_rows, help, false},
}};

// Draws the nickname as the highlighted row, which has to agree with the row edit_character starts
// on. The bar is coloured over all nine cells first, since a shorter name covers only its own.
void draw_values() {
    screen::set_cursor(layout(nickname_row).screen_row, layout(nickname_row).column);
    screen::recolor_cells(bar_attribute, layout(nickname_row).width);
    screen::print_at(layout(nickname_row).screen_row, layout(nickname_row).column, bar_attribute,
                     nickname.data());
    screen::print_at(layout(real_name_row).screen_row, layout(real_name_row).column,
                     value_attribute, real_name.data());
    screen::print_at(layout(sex_row).screen_row, layout(sex_row).column, value_attribute,
                     value_of(sex_row) == 0 ? opening_male : opening_female);
    for_each_number_row([](int row) { show_number(row, value_attribute); });
}

}  // namespace

bool is_save_key(host::Key key) {
    return std::ranges::find(save_keys, key) != save_keys.end();
}

bool edit_character() {
    if (!load_character()) return false;
    if (screen::open_window(7, 4, 23, 75, 0, frame_attribute, frame_attribute) == 0) {
        // With no window of its own the caller's close_window would take the roster's.
        screen::show_message({"Not enough memory to show", "the character sheet."});
        return false;
    }
    draw_sheet_text();
    draw_values();
    current_row = nickname_row;
    start_history();
    first_digit = FirstDigit{};
    for (;;) {
        screen::read_key();
        const host::Key key = screen::current_key();
        if (!key.extended && key.code >= '0' && key.code <= '9') {
            if ((number_rows & (1u << current_row)) != 0) {
                type_digit(static_cast<std::uint16_t>(key.code - '0'));
            }
            continue;
        }
        first_digit.row = -1;  // any other key ends a typed number
        if (const auto click = screen::last_click()) {
            const SheetValues before = sheet_values();  // a click may edit a name
            const bool goes_on = take_click(*click);
            note_change(before);
            if (!goes_on) return true;
            continue;
        }
        if (const int turn = screen::last_wheel_turn(); turn != 0) {
            static_cast<void>(turn < 0 ? move_up() : move_down());
            continue;
        }
        for (const SheetKey& entry : sheet_keys) {
            if (entry.key != key) continue;
            if ((entry.rows & (1u << current_row)) == 0) break;
            const SheetValues before = sheet_values();
            const bool goes_on = entry.act();
            if (entry.changes) note_change(before);
            if (!goes_on) return true;
            break;
        }
    }
}

}  // namespace character
