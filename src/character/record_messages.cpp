// The messages of the record's passes, all in one place.
#include "character/record_messages.h"

#include <string>
#include <string_view>
#include <vector>

#include "host/cp437.h"
#include "host/directory.h"
#include "screen/message.h"

namespace character {
namespace {

// Paths are UTF-8 while the message window takes code page 437, so the name is converted before it
// is shown.
std::string file_name() {
    return host::utf8_to_cp437(host::last_path_part(save_path));
}

void tell(std::string_view heading, const std::vector<std::string>& reason) {
    screen::show_message_about(heading, file_name(), reason);
}

// Gives the success result that both public functions pass on; `heading` is used only when there
// is a failure to tell.
bool told_unless(SaveFailure failure, std::string_view heading) {
    if (failure == SaveFailure::none) return true;
    tell(heading, {describe(failure)});
    return false;
}

}  // namespace

bool told_unless_usable(SaveFailure failure) {
    return told_unless(failure, "Cannot use");
}

bool told_unless_saved(const StoreOutcome& outcome) {
    constexpr std::string_view heading = "Not saved to";
    switch (outcome.result) {
        case Stored::saved:
            return true;
        case Stored::not_saved:
            // The result alone does not say why, so outcome.failure must name a reason here: with
            // SaveFailure::none this would return true and show nothing.
            return told_unless(outcome.failure, heading);
        case Stored::changed:
            tell(heading, {"The file was changed by", "another program since it was", "opened."});
            return false;
        case Stored::no_backup:
            tell(heading, {"No backup could be made:", outcome.reason, "Start with --no-backup to",
                           "save without one."});
            return false;
        case Stored::damaged: {
            std::vector<std::string> lines = {describe(outcome.failure),
                                              "The file may be damaged."};
            // An empty path means that no copy exists. Otherwise the path is converted first and
            // then wrapped, since it can be longer than one line of the window.
            if (outcome.backup.empty()) {
                lines.push_back("There is no backup of it.");
            } else {
                lines.push_back("Its backup is");
                for (std::string& line :
                     screen::wrapped_lines(host::utf8_to_cp437(outcome.backup), 6)) {
                    lines.push_back(std::move(line));
                }
            }
            tell(heading, lines);
            return false;
        }
    }
    // Reached only by a value outside the enumerators, which counts as not saved.
    return false;
}

}  // namespace character
