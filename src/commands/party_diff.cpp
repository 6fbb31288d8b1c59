// Both forms of a difference walk the field table in the dump's order.
#include "commands/party_diff.h"

#include "commands/party_fields.h"

namespace commands {
namespace {

// Indent -1 keeps the value on one line. The replace handler puts U+FFFD for bytes that are not
// UTF-8, where the library's default would throw.
std::string value_shown(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Calls `differs(member, field, old, new)` for each field of each member that differs.
template <typename Differs>
void each_difference(const Party& from, const Party& to, Differs differs) {
    for (int k = 0; k < character::party_size; ++k) {
        const auto at = static_cast<std::size_t>(k);
        for (const FieldName& field : field_names()) {
            const Json before = row_value(from[at], field.row);
            const Json after = row_value(to[at], field.row);
            // The comparison is of dump values, not of stored bytes: two names that differ only
            // after their first NUL count as the same here, since row_value stops there.
            if (before != after) differs(k, field, before, after);
        }
    }
}

}  // namespace

std::vector<std::string> difference_lines(const Party& from, const Party& to) {
    std::vector<std::string> lines;
    each_difference(from, to,
                    [&](int k, const FieldName& field, const Json& before, const Json& after) {
                        // Members are counted from 0 in the array and from 1 in the dump, so k = 1
                        // with stealth gives "members.2.skills.stealth".
                        std::string place = "members." + std::to_string(k + 1) + ".";
                        if (!field.group.empty()) place.append(field.group).append(".");
                        lines.push_back(place + field.name + ": " + value_shown(before) + " -> " +
                                        value_shown(after));
                    });
    return lines;
}

Json difference_patch(const Party& from, const Party& to) {
    Json members = Json::object();
    each_difference(from, to, [&](int k, const FieldName& field, const Json&, const Json& after) {
        // Indexing creates the member's object at its first difference, so a member without one
        // never gets a key.
        Json& member = members[std::to_string(k + 1)];
        Json& place = field.group.empty() ? member : member[std::string(field.group)];
        place[field.name] = after;
    });
    // Without this, equal parties would give {"members": {}} instead of the promised {}.
    if (members.empty()) return Json::object();
    return {{"members", members}};
}

}  // namespace commands
