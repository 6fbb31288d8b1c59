// The start folder on Windows, through std::filesystem in UTF-16: a narrow path would go through
// the ANSI code page, which loses most names.
#include <filesystem>
#include <system_error>

#include "host/start_directory.h"
#include "host/windows/wide_text.h"

namespace host {

std::optional<std::string> enter_start_directory(const std::string& path,
                                                 const std::string& shown_name, std::string& file) {
    namespace fs = std::filesystem;
    const std::string quoted = "'" + shown_name + "'";
    const fs::path name(utf8_to_wide(path));
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (error) return "cannot open " + quoted + ": " + error.message();
    if (fs::is_regular_file(status)) {
        // The full path, so that a drive-relative name is taken in its drive's current folder.
        const fs::path full = fs::absolute(name, error);
        if (error) return "cannot open " + quoted + ": " + error.message();
        std::string ignored;
        if (auto problem = enter_start_directory(wide_to_utf8(full.parent_path().wstring()),
                                                 shown_name, ignored)) {
            return problem;
        }
        file = wide_to_utf8((fs::current_path(error) / full.filename()).wstring());
        if (error) return "cannot open " + quoted + ": " + error.message();
        return std::nullopt;
    }
    if (!fs::is_directory(status)) return quoted + " is neither a directory nor a file";
    const fs::directory_iterator listing(name, error);
    if (error) return "cannot read " + quoted + ": " + error.message();
    fs::current_path(name, error);
    if (error) return "cannot enter " + quoted + ": " + error.message();
    return std::nullopt;
}

}  // namespace host
