// The character layer's own run state, beside the member in memory that run_globals.h
// declares: one struct, so that reset_character_state starts a run from CharacterState{} in one
// step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "character/record.h"
#include "character/save_file.h"
#include "character/sheet_history.h"

namespace character {

// The member as the sheet loaded it or as it was last saved, to see at the next save whether
// another program has changed the file since.
struct LoadedMember {
    bool known = false;
    std::string path;
    int slot = 0;
    FileState state{};  // the whole file, as loaded or as saved
    MemberSpan bytes{};
    friend bool operator==(const LoadedMember&, const LoadedMember&) = default;
};

// A digit typed on the sheet, which a second one soon after on the same row joins.
struct FirstDigit {
    int row = -1;  // none awaits a second
    std::int64_t ms = 0;
    SheetValues before{};
    bool changed = false;  // the first digit made a change of its own, which the second joins
    friend bool operator==(const FirstDigit&, const FirstDigit&) = default;
};

// The member the roster's c copied, for v to put in another place, in this file or another.
struct CopiedMember {
    SheetValues values;
    std::string path;  // the save it came from
    friend bool operator==(const CopiedMember&, const CopiedMember&) = default;
};

struct CharacterState {
    LoadedMember loaded;
    int sheet_row = 0;  // the sheet's highlighted row, while it is open
    SheetHistory sheet_history;
    FirstDigit first_digit;
    std::optional<CopiedMember> copied;
    friend bool operator==(const CharacterState&, const CharacterState&) = default;
};

extern CharacterState character_state;

}  // namespace character
