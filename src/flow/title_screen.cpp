// The title and key-help screen: a banner of blue rules with the logo, the captions and the
// title, and the box of the sheet's keys, written once as the backdrop of the whole run.
#include "flow/title_screen.h"

#include <array>
#include <string_view>

#include "host/console.h"
#include "host/text_screen.h"
#include "screen/kit.h"

namespace flow {
namespace {

constexpr char rule = '\xc4';                           // ─
constexpr std::string_view rule_colour = "\x1b[0;34m";  // blue on black

// The bytes of the title, made by the compiler, so that a run only hands them to the driver:
// with N = 0 it only counts them, and then they fill an array of that size.
template <std::size_t N>
struct TitleBytes {
    std::array<char, N> bytes{};
    std::size_t size = 0;

    constexpr void add(char c) {
        if constexpr (N != 0) bytes[size] = c;
        ++size;
    }
    constexpr void add(std::string_view text) {
        for (const char c : text) add(c);
    }
    constexpr void add_rules(int count) {
        for (int i = 0; i < count; ++i) add(rule);
    }
    constexpr void add_number(int n) {
        if (n >= 10) add_number(n / 10);
        add(static_cast<char>('0' + n % 10));
    }
    // ESC [ row ; column H, as host::cursor_position writes it.
    constexpr void add_cursor_position(int row, int column) {
        add("\x1b[");
        add_number(row);
        add(';');
        add_number(column);
        add('H');
    }
};

// The logo in rows 2 to 6, columns 7 to 38: "FEN" in block letters shading from white at the
// top to dark grey, standing on a blue line. Each character names a kind of cell below.
constexpr int logo_top_row = 2;
constexpr int logo_left_column = 7;
constexpr int logo_right_column = 38;
// clang-format off
constexpr std::array<std::string_view, 5> logo = {
    "-WWWWWWWW--WWWWWWWW--WWWW----WW-",
    "-WW--------WW--------WW-WW---WW-",
    "-LLLLLL----LLLLLL----LL--LL--LL-",
    "-dd--------ddnnnnnn--dd---dd-dd-",
    "-bb--------bbbbbbbb--bb----bbbb-",
};
// clang-format on
static_assert(logo[0].size() == logo_right_column - logo_left_column + 1);

struct LogoCell {
    char key;
    char character;
    std::string_view colour;  // sets the cell's attribute whatever the driver held before
};

constexpr std::array<LogoCell, 6> logo_cells = {{
    {'-', rule, rule_colour},          // 0x01, the rule shows through
    {'W', '\xdb', "\x1b[0;1;37m"},     // 0x0F █ white
    {'L', '\xdb', "\x1b[0;37;44m"},    // 0x17 █ light grey
    {'d', '\xdc', "\x1b[0;1;30;47m"},  // 0x78 ▄ light grey above, dark grey below
    {'n', '\xdc', "\x1b[0;1;30m"},     // 0x08 ▄ black above, dark grey below
    {'b', '\xdf', "\x1b[0;1;30;44m"},  // 0x18 ▀ dark grey above, blue below
}};

constexpr const LogoCell& logo_cell(char key) {
    for (const auto& cell : logo_cells) {
        if (cell.key == key) return cell;
    }
    return logo_cells[0];
}

// The words set into the rule of rows 3 and 5, spaced out letter by letter.
struct Caption {
    int row;
    std::string_view word;
    int blank_column;  // the rule-coloured blank before the first letter
};

constexpr std::array<Caption, 2> captions = {{
    {3, "KOBALTS", 49},
    {5, "MERIDYNE", 47},
}};

// Row 7: the rule up to the title, then what the program is and its version on black, and the
// rule again out to column 80.
constexpr int caption_rule_cells = 43;
constexpr int caption_cells = 36;
constexpr std::string_view caption_name_colour = "\x1b[0m";  // 0x07
constexpr std::string_view caption_name = "Character editor";
constexpr std::string_view caption_version_colour = "\x1b[1;30m";  // 0x08
constexpr std::string_view caption_version = " \xfa version " FENEDIT_VERSION;
constexpr int caption_rule_tail =
    caption_cells - static_cast<int>(caption_name.size() + caption_version.size()) - 1;
static_assert(caption_rule_tail >= 1, "the version no longer fits the caption row");

// Drawn straight into the cells once the caption row is on the screen, ending right before
// the caption whatever its length.
constexpr std::string_view title_text = " Fenmarrow ";

// The key-help box, rows 9 to 16 from column 38. ESC[D steps back over a bright blank so the
// glyph after it takes that cell.
constexpr int help_top_row = 9;
constexpr int help_left_column = 38;

// The rules inside the top and bottom edges stand between these parts.
constexpr std::string_view help_top =
    "\x1b[0;44m\xda \x1b[47m \x1b[30mKeys while editing \x1b[44m \x1b[37m";
constexpr int help_top_rules = 12;
constexpr std::string_view help_top_end = "\xbf";
constexpr std::string_view help_bottom = "\xc0";
constexpr int help_bottom_rules = 34;
constexpr std::string_view help_bottom_end = "\xd9\x1b[0m";

constexpr std::array<std::string_view, 6> help_rows = {
    "\xb3 \x1b[1m \x1b[D\x11\xc4\xc4\xd9  \x1b[33m\xfa \x1b[36mEdit character name      "
    "\x1b[0;44m\xb3",
    "\xb3 \x1b[1m \x1b[D\x18  \x1b[D\x19   \x1b[33m\xfa \x1b[36mMove bar up/down 1 line  "
    "\x1b[0;44m\xb3",
    "\xb3 \x1b[1m \x1b[D\x11\xc4 \xc4 \x1b[D\x10 \x1b[33m\xfa \x1b[36mDecrement/increment by 1 "
    "\x1b[0;44m\xb3",
    "\xb3 \x1b[1mPgUp  \x1b[33m\xfa \x1b[36mIncrement by 10          \x1b[0;44m\xb3",
    "\xb3 \x1b[1mPgDn  \x1b[33m\xfa \x1b[36mDecrement by 10          \x1b[0;44m\xb3",
    "\xb3 \x1b[1mTab   \x1b[33m\xfa \x1b[36mMaximize all values      \x1b[0;44m\xb3",
};
constexpr int help_row_count = static_cast<int>(help_rows.size()) + 2;

// Columns 1 to 38 of a banner row: the rule and that row of the logo.
template <std::size_t N>
constexpr void add_logo_row(TitleBytes<N>& text, int row) {
    text.add_cursor_position(row, 1);
    text.add(rule_colour);
    text.add_rules(logo_left_column - 1);
    char last_key = '-';
    for (const char key : logo[static_cast<std::size_t>(row - logo_top_row)]) {
        const LogoCell& cell = logo_cell(key);
        if (key != last_key) text.add(cell.colour);
        text.add(cell.character);
        last_key = key;
    }
    if (last_key != '-') text.add(rule_colour);
}

// From the logo's right on row 3 or 5: the rule up to the word, then the word itself.
template <std::size_t N>
constexpr void add_caption_word(TitleBytes<N>& text, const Caption& caption) {
    text.add_rules(caption.blank_column - logo_right_column - 1);
    text.add(' ');
    for (std::size_t i = 0; i < caption.word.size(); ++i) {
        if (i > 0) text.add("\x1b[0m\xfa ");
        text.add("\x1b[1;30m");
        text.add(caption.word[i]);
        text.add(' ');
    }
}

// The column of the blank after the word's last letter.
constexpr int caption_end_column(const Caption& caption) {
    return caption.blank_column + 4 * static_cast<int>(caption.word.size()) - 2;
}

constexpr const Caption* caption_on(int row) {
    for (const auto& caption : captions) {
        if (caption.row == row) return &caption;
    }
    return nullptr;
}

// Everything the driver draws, as one write: the driver makes the same of the bytes in one
// write as in several.
template <std::size_t N>
constexpr TitleBytes<N> title_bytes() {
    TitleBytes<N> text;

    // Row 1 clears the screen on black; its 80th rule moves the driver on to row 2.
    text.add("\x1b[40m\x1b[2J");
    text.add(rule_colour);
    text.add_rules(host::screen_columns);

    for (int row = logo_top_row; row < logo_top_row + static_cast<int>(logo.size()); ++row) {
        add_logo_row(text, row);
        if (const Caption* caption = caption_on(row)) {
            add_caption_word(text, *caption);
            text.add(rule_colour);
            text.add_rules(host::screen_columns - caption_end_column(*caption));
        } else {
            text.add_rules(host::screen_columns - logo_right_column);
        }
    }

    text.add_cursor_position(7, 1);
    text.add(rule_colour);
    text.add_rules(caption_rule_cells);
    text.add(' ');
    text.add(caption_name_colour);
    text.add(caption_name);
    text.add(caption_version_colour);
    text.add(caption_version);
    text.add(rule_colour);
    text.add(' ');
    text.add_rules(caption_rule_tail);

    for (int i = 0; i < help_row_count; ++i) {
        text.add_cursor_position(help_top_row + i, help_left_column);
        if (i == 0) {
            text.add(help_top);
            text.add_rules(help_top_rules);
            text.add(help_top_end);
        } else if (i == help_row_count - 1) {
            text.add(help_bottom);
            text.add_rules(help_bottom_rules);
            text.add(help_bottom_end);
        } else {
            text.add(help_rows[static_cast<std::size_t>(i - 1)]);
        }
    }
    return text;
}

constexpr auto title = title_bytes<title_bytes<0>().size>();

}  // namespace

void show_title_screen() {
    screen::hide_cursor();
    host::console_write(std::string_view(title.bytes.data(), title.size));
    // Only now is the caption row on the screen, so nothing the driver writes covers the title;
    // the key-help box lies below it.
    screen::print_at(6, 44 - static_cast<int>(title_text.size()), 0x0C, title_text);
}

}  // namespace flow
