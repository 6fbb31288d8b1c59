#include "flow/member_copy.h"

#include <array>
#include <string>
#include <string_view>

#include "character/character_state.h"
#include "character/record.h"
#include "character/record_screens.h"
#include "character/sheet_history.h"
#include "flow/store_character.h"
#include "host/cp437.h"
#include "host/directory.h"
#include "screen/kit.h"
#include "screen/message.h"

namespace flow {
namespace {

using character::party_slot;

// The real name as the name pass gives it, trailing blanks cut as the roster's line cuts them.
std::array<char, 24> name_of(const character::PartyNames& names) {
    std::array<char, 24> name = names[static_cast<std::size_t>(party_slot)];
    name.back() = '\0';
    screen::trim_trailing_blanks(name.data());
    return name;
}

std::string shown_name(const std::array<char, 24>& name) {
    return name[0] == '\0' ? "(no name)" : std::string(name.data());
}

std::string file_name(const std::string& path) {
    return host::utf8_to_cp437(host::last_path_part(path));
}

// The cells of store_character's notice, row 23 from column 24: a window with no border just
// there keeps what the notice covers of the backdrop, and closing it puts that back.
constexpr int notice_row = 23, notice_column = 24, notice_width = 35;

}  // namespace

void copy_member() {
    character::PartyNames names{};
    if (!character::load_character() || !character::read_party_names(names)) return;
    character::SheetValues values = character::sheet_values();
    values.real_name = name_of(names);
    character::character_state.copied = character::CopiedMember{values, character::save_path};
    const std::string name = shown_name(values.real_name);
    screen::show_message(
        {"Copied:", name, "v on a member of this save", "or another puts it there."});
}

bool paste_member() {
    const auto& copied = character::character_state.copied;
    if (!copied) {
        screen::show_message({"Nothing is copied yet:", "c copies the chosen member."});
        return false;
    }
    character::PartyNames names{};
    if (!character::read_party_names(names)) return false;
    const std::string target = shown_name(name_of(names));
    const std::string source = shown_name(copied->values.real_name);
    std::string from = "from ";  // appended to, as g++ 12 at -O3 wants (-Wrestrict)
    from += file_name(copied->path);
    from += '?';
    if (!screen::ask_yes_no({"Replace", target, "with the copy of", source, from, "",
                             "Y or Enter: replace", "N or Esc: leave it"})) {
        return false;
    }
    // As F10 after the sheet: loaded first, so the save checks the file is still the one read.
    if (!character::load_character()) return false;
    character::put_sheet_values(copied->values);
    if (screen::open_window(notice_row, notice_column, notice_row, notice_column + notice_width - 1,
                            5, 0x9F, 0x9F) == 0) {
        return false;
    }
    store_character();
    screen::close_window();
    return true;
}

}  // namespace flow
