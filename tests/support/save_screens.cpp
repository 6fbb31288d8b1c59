#include "support/save_screens.h"

#include <stdlib.h>

#include <algorithm>

#include "support/scripted_run.h"

namespace test {

std::string message_text(const host::TextScreen& screen, int last_row) {
    std::string text;
    for (int row = 9; row <= last_row; ++row) text += row_text(screen, row, 5, 31) + "\n";
    return text;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

KeptVariable::KeptVariable(const char* name) : name_(name) {
    if (const char* value = ::getenv(name)) value_ = value;
}

KeptVariable::~KeptVariable() {
    if (value_) {
        ::setenv(name_.c_str(), value_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

OwnStateFolder::OwnStateFolder() {
    ::setenv("XDG_STATE_HOME", folder.path.c_str(), 1);
}

}  // namespace test
