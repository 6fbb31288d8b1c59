// The run from start to exit: the title screen, then pick a save file and edit its party,
// until the user leaves the picker.
#pragma once

#include <string>

namespace flow {

// With save_path already set (fenedit FILE), that file's roster comes first, as if the picker
// had chosen it.
void main();

// The not-found window: "File not found: " and the pattern, until a key is pressed.
void report_no_files(const char* pattern);

}  // namespace flow
