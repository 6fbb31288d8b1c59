// A patch file opened by its name's bytes.
#include <cstdio>

#include "commands/patch_input.h"

namespace commands {

std::FILE* open_patch_file(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

}  // namespace commands
