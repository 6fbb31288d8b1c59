// Through the save file's one checked write of a span, which the sheet's save uses too.
#include "commands/party_write.h"

#include <algorithm>

#include "character/save_file_write.h"

namespace commands {

character::StoreOutcome write_party(const std::string& path, const character::PartyRead& as_read,
                                    const character::PartySpan& wanted) {
    const character::ExpectedFile expected{as_read.state,
                                           {as_read.bytes.begin(), as_read.bytes.end()}};
    return character::write_span(path, character::least_save_size, character::party_first_byte,
                                 character::party_bytes, &expected,
                                 [&](std::span<std::uint8_t> span) {
                                     std::copy(wanted.begin(), wanted.end(), span.begin());
                                 });
}

}  // namespace commands
