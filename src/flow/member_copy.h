// The roster's copy of a member: c takes the chosen member's values, v puts them in place of
// the chosen member, in the same save or another, written as F10 writes a sheet.
#pragma once

namespace flow {

// Reads the member at party_slot from the file and keeps it for the run; says so.
void copy_member();

// Asks whether the member at party_slot is to be replaced with the copy and, if so, writes it.
// Returns whether the file was written to, so the roster reads its names again.
bool paste_member();

}  // namespace flow
