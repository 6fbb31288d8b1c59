// Through the save file's one checked write of a span, which the sheet's save uses too.
#include "commands/party_write.h"

#include <algorithm>

#include "character/save_file_write.h"

namespace commands {

WriteResult write_party(const std::string& path, const character::PartyRead& as_read,
                        const character::PartySpan& wanted) {
    const character::AsRead expected{as_read.state, {as_read.bytes.begin(), as_read.bytes.end()}};
    const character::SpanWritten written =
        character::write_span(path, character::least_save_size, character::party_first_byte,
                              character::party_bytes, &expected, [&](std::span<std::uint8_t> span) {
                                  std::copy(wanted.begin(), wanted.end(), span.begin());
                              });
    switch (written.outcome) {
        case character::Stored::saved:
            return {Written::done};
        case character::Stored::changed:
            return {Written::changed};
        case character::Stored::no_backup:
            return {Written::no_backup, written.reason};
        case character::Stored::not_saved:
            // A file gone since it was read has changed, like one put in its place.
            if (written.failure == character::SaveFailure::missing) {
                return {Written::changed, "It is gone."};
            }
            return {Written::failed, character::describe(written.failure)};
        case character::Stored::damaged:
            break;
    }
    return {Written::damaged, character::describe(written.failure)};
}

}  // namespace commands
