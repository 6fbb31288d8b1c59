// Paths in tests are written as on POSIX; on Windows the program shows "\" between the
// directories instead ("..\", "GAMES\party.sav").
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/directory.h"

namespace test {

inline std::string host_path(std::string_view posix) {
    std::string path(posix);
    std::replace(path.begin(), path.end(), '/', host::path_separator);
    return path;
}

inline std::vector<std::string> host_paths(const std::vector<std::string>& posix) {
    std::vector<std::string> paths;
    for (const std::string& path : posix) paths.push_back(host_path(path));
    return paths;
}

}  // namespace test
