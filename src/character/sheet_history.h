// What the sheet can take back: its values before each change since it opened, and those
// undone since the last change, so that Ctrl+R can put them back.
#pragma once

#include <array>
#include <vector>

#include "character/record.h"

namespace character {

// Everything the sheet edits, as one value.
struct SheetValues {
    CharacterFields fields{};
    std::array<char, 10> nickname{};
    std::array<char, 24> real_name{};
    friend bool operator==(const SheetValues&, const SheetValues&) = default;
};

struct SheetHistory {
    SheetValues opened{};           // as the sheet was loaded
    std::vector<SheetValues> undo;  // the values before each change, the latest last
    std::vector<SheetValues> redo;  // the values each undo took back, the latest last
    friend bool operator==(const SheetHistory&, const SheetHistory&) = default;
};

// The member in memory, and putting it back.
SheetValues sheet_values();
void put_sheet_values(const SheetValues& values);

// A new sheet: no change yet, the member in memory as it opened.
void start_history();
// After a key: a change when the values now differ from `before`, which undo then brings back;
// what could be redone is dropped. Returns whether it was a change.
bool note_change(const SheetValues& before);
// Takes the latest change out of the history without touching memory, so that the next note
// can make one change of two.
void forget_last_change();
// Puts back the values before the latest change (undo) or after the latest undo (redo);
// false, and nothing changed, when there is none.
bool undo_change();
bool redo_change();

}  // namespace character
