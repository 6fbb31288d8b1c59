// The start folder on Windows, through std::filesystem, which takes the system's wide paths.
#include <filesystem>
#include <system_error>

#include "host/start_directory.h"

namespace host {

std::optional<std::string> enter_start_directory(const std::string& path,
                                                 const std::string& shown_name, std::string& file) {
    namespace fs = std::filesystem;
    const std::string quoted = "'" + shown_name + "'";
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return "cannot open " + quoted + ": " + error.message();
    if (fs::is_regular_file(status)) {
        // Made absolute first: a bare "a.sav" has no parent path to enter, and the call below
        // changes the folder that relative paths start from.
        const fs::path full = fs::absolute(path, error);
        if (error) return "cannot open " + quoted + ": " + error.message();
        std::string ignored;
        if (auto problem =
                enter_start_directory(full.parent_path().string(), shown_name, ignored)) {
            return problem;
        }
        // With only an error code, current_path reads the folder just entered instead of setting
        // it.
        file = (fs::current_path(error) / full.filename()).string();
        if (error) return "cannot open " + quoted + ": " + error.message();
        return std::nullopt;
    }
    if (!fs::is_directory(status)) return quoted + " is neither a directory nor a file";
    // Constructing the iterator opens the folder, which tests that it can be listed; no entry is
    // used. This comes before the change of folder, after which a relative `path` would resolve
    // elsewhere.
    const fs::directory_iterator listing(path, error);
    if (error) return "cannot read " + quoted + ": " + error.message();
    fs::current_path(path, error);
    if (error) return "cannot enter " + quoted + ": " + error.message();
    return std::nullopt;
}

}  // namespace host
