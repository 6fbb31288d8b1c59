// The folder the run starts in, named on the command line: checked and entered before the
// terminal is taken, so that what is wrong with it is said on standard error.
#pragma once

#include <optional>
#include <string>

namespace host {

// Makes `path` the working directory once it is known to be a folder that can be listed;
// otherwise leaves the working directory as it is and says what is wrong, in the words
// "cannot open 'NAME': REASON", "'NAME' is neither a directory nor a file", "cannot read
// 'NAME': REASON" or "cannot enter 'NAME': REASON", with `shown_name` for NAME. A file's folder
// is entered instead, and `file` becomes the file's full path (a save file opened at once).
std::optional<std::string> enter_start_directory(const std::string& path,
                                                 const std::string& shown_name, std::string& file);

}  // namespace host
