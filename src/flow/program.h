// The run from start to exit: the title screen, then pick a save file and edit its party,
// until the user leaves the picker.
#pragma once

#include <string>

namespace flow {

// A save file to open at once, its roster before the picker (fenedit FILE); used once.
extern std::string start_file;

void main();

// The not-found window: "File not found: " and the pattern, until a key is pressed.
void report_no_files(const char* pattern);

}  // namespace flow
