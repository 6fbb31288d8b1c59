// The sheet's undo and redo, over whole copies of its values: a copy is about a hundred bytes,
// and so one copy stands for a step, Tab's every value and a whole name edit alike.
#include "character/sheet_history.h"

#include "character/character_state.h"

namespace character {
namespace {

SheetHistory& history = character_state.sheet_history;

}  // namespace

SheetValues sheet_values() {
    return SheetValues{character_fields, nickname, real_name};
}

void put_sheet_values(const SheetValues& values) {
    character_fields = values.fields;
    nickname = values.nickname;
    real_name = values.real_name;
}

void start_history() {
    history = SheetHistory{};
    history.opened = sheet_values();
}

bool note_change(const SheetValues& before) {
    if (before == sheet_values()) return false;
    history.undo.push_back(before);
    history.redo.clear();
    return true;
}

void forget_last_change() {
    if (!history.undo.empty()) history.undo.pop_back();
}

bool undo_change() {
    if (history.undo.empty()) return false;
    history.redo.push_back(sheet_values());
    put_sheet_values(history.undo.back());
    history.undo.pop_back();
    return true;
}

bool redo_change() {
    if (history.redo.empty()) return false;
    history.undo.push_back(sheet_values());
    put_sheet_values(history.redo.back());
    history.redo.pop_back();
    return true;
}

}  // namespace character
