// A patch file opened by its UTF-16 name, which the ANSI code page would lose.
#include <cstdio>

#include "commands/patch_input.h"
#include "host/windows/wide_text.h"

namespace commands {

std::FILE* open_patch_file(const std::string& path) {
    return _wfopen(host::utf8_to_wide(path).c_str(), L"rb");
}

}  // namespace commands
