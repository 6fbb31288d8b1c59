// The dump's shape, built from the field table; the patch walks the same shape.
#include "commands/party_json.h"

#include <cstdint>

#include "commands/party_fields.h"
#include "host/cp437.h"
#include "host/utf8.h"

namespace commands {

// Takes exactly one digit: "1" gives 0 and "4" gives 3, while "", "0", "5" and "01" give nothing.
// The length is tested first, so text[0] is not judged for an empty key.
std::optional<int> member_number(const std::string& text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + character::party_size) return {};
    return text[0] - '1';
}

namespace {

using character::Member;

// The most a new value may be. A number already in the save may be higher, and the dump shows it
// as it is.
constexpr std::uint16_t sheet_maximum = 99;

// Reads up to the first NUL, or all N bytes when there is none, so a name that fills its array
// needs no terminator. The cast keeps bytes from 0x80 up from becoming negative indexes where char
// is signed.
template <std::size_t N>
std::string utf8_of(const std::array<char, N>& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\0') break;
        host::append_utf8(out, host::cp437_to_unicode[static_cast<unsigned char>(c)]);
    }
    return out;
}

// Json is the ordered kind, so keys stay in the order of the field table. A group's object appears
// when its first field is placed.
Json member_json(const Member& member) {
    Json json = Json::object();
    for (const FieldName& field : field_names()) {
        Json& place = field.group.empty() ? json : json[std::string(field.group)];
        place[field.name] = row_value(member, field.row);
    }
    return json;
}

// The text as code page 437 bytes, or why it cannot be.
std::string cp437_of(const std::string& text, std::string& bytes) {
    // The decoder takes one byte at a time and reports `pending` until a character is complete.
    // `bytes` may be partly filled when a reason is returned, so the caller must drop it then.
    host::Utf8Decoder decoder;
    for (const char c : text) {
        const host::Utf8Decoder::Step step = decoder.take(static_cast<std::uint8_t>(c));
        if (step == host::Utf8Decoder::Step::pending) continue;
        if (step != host::Utf8Decoder::Step::character) return "is not UTF-8 text";
        const auto code = host::unicode_to_cp437(decoder.character());
        if (!code) {
            std::string shown;
            host::append_utf8(shown, decoder.character());
            // A control character is described, not quoted, because the quoted form would put it
            // into the message itself.
            return decoder.character() < 0x20 ? "holds a control character"
                                              : "holds '" + shown + "', which code page 437 lacks";
        }
        bytes += static_cast<char>(*code);
    }
    // Catches text that ends in the middle of a character, such as a last byte 0xC3 with nothing
    // after it.
    if (decoder.pending_bytes() != 0) return "is not UTF-8 text";
    return {};
}

template <std::size_t N>
std::string take_name(std::array<char, N>& text, const std::array<char, N>& as_read, int width,
                      const Json& value) {
    if (!value.is_string()) return "must be a text";
    const std::string wanted = value.get<std::string>();
    // A name given back as the dump showed it restores the original bytes, including those after a
    // NUL that the dump leaves out, and skips the checks below.
    if (wanted == utf8_of(as_read)) {
        text = as_read;
        return {};
    }
    std::string bytes;
    if (std::string why = cp437_of(wanted, bytes); !why.empty()) return why;
    // Counted after conversion, at one byte a character: "é" counts once, though it is two bytes
    // in UTF-8. `width` must not exceed N, or the copy below would run past the array.
    if (static_cast<int>(bytes.size()) > width) {
        return "is longer than " + std::to_string(width) + " characters";
    }
    // Clears the old name first; otherwise "Bob" over "Robert" would read "Bobert".
    text.fill('\0');
    bytes.copy(text.data(), bytes.size());
    return {};
}

// The value as a whole number not below 0 (-0 is 0); nothing for any other value.
std::optional<std::uint64_t> whole_number(const Json& value) {
    // The library parses 5 as unsigned and -5 as signed, but a Json built from an int is signed
    // even when it is positive, so both kinds are looked at.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    return std::nullopt;
}

// A fraction or an exponent makes a float, so 5.0 is refused as not whole. 120 is taken only if
// the save already held 120; -1 is whole but gets the range message.
std::string take_number(std::uint16_t& number, std::uint16_t as_read, const Json& value) {
    if (!value.is_number_integer()) return "must be a whole number from 0 to 99";
    if (const auto whole = whole_number(value);
        whole && (*whole == as_read || *whole <= sheet_maximum)) {
        // The cast loses nothing: the value is at most 99 or equals a 16-bit one. The comparison
        // was made in 64 bits, so 65541 is not mistaken for 5.
        number = static_cast<std::uint16_t>(*whole);
        return {};
    }
    return value.dump() + " is out of range (0 to 99)";
}

// "male" or "female" in any letter case; empty for anything else.
std::string sex_named(const Json& value) {
    if (!value.is_string()) return {};
    std::string name = value.get<std::string>();
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name == "male" || name == "female" ? name : std::string();
}

// The names become 0 and 1. A number is taken only when it equals the stored one, so a 7 that the
// dump showed as 7 can be given back, but no other number can be set.
std::string take_sex(std::uint16_t& sex, std::uint16_t as_read, const Json& value) {
    if (const std::string name = sex_named(value); !name.empty()) {
        sex = name == "male" ? 0 : 1;
        return {};
    }
    if (whole_number(value) == as_read) {
        sex = as_read;
        return {};
    }
    return "must be \"male\" or \"female\"";
}

std::string place_name(const std::string& member, const FieldName& field) {
    std::string name = "members." + member + ".";
    if (!field.group.empty()) name.append(field.group).append(".");
    return name + field.name;
}

// Walks one member's patch against its dump, field by field.
void patch_member(Member& member, const Member& as_read, const Json& patch, const std::string& key,
                  std::vector<std::string>& refused) {
    // The member's own dump decides which names exist and which are groups, so the patch and the
    // dump cannot drift apart.
    const Json shape = member_json(as_read);
    const std::string prefix = "members." + key;
    if (!patch.is_object()) {
        refused.push_back(prefix + ": must be an object");
        return;
    }
    for (const auto& [name, value] : patch.items()) {
        if (!shape.contains(name)) {
            refused.push_back(prefix + "." + name + ": no such field");
            continue;
        }
        const bool group = shape[name].is_object();
        if (group && !value.is_object()) {
            refused.push_back(prefix + "." + name + ": must be an object");
            continue;
        }
        // A field at the top is wrapped as an object of one key, so {"age": 30} and {"skills":
        // {...}} go through the same loop. It needs a name of its own because items() only refers
        // to it.
        const Json fields = group ? value : Json{{name, value}};
        for (const auto& [inner, inner_value] : fields.items()) {
            const FieldName* found = nullptr;
            for (const FieldName& field : field_names()) {
                // The group must match as well, so "age" inside "skills" finds nothing.
                if (field.name == inner && field.group == (group ? name : "")) found = &field;
            }
            if (found == nullptr) {
                refused.push_back(prefix + "." + name + "." + inner + ": no such field");
            } else if (inner_value.is_null()) {
                // In a merge patch null means removal, but a member's fields are fixed.
                refused.push_back(place_name(key, *found) + ": cannot be removed");
            } else if (std::string why = take_value(member, as_read, found->row, inner_value);
                       !why.empty()) {
                refused.push_back(place_name(key, *found) + ": " + why);
            }
        }
    }
}

}  // namespace

// Rows 0 and 1 are the names and row r from 2 on is fields[r - 2]. A sex other than 0 or 1 is
// shown as its number, which take_sex accepts back.
Json row_value(const Member& member, int row) {
    switch (kind_of(row)) {
        case RowKind::name:
            return row == 0 ? utf8_of(member.nickname) : utf8_of(member.real_name);
        case RowKind::sex: {
            const std::uint16_t sex = member.fields[1];
            if (sex == 0) return "male";
            if (sex == 1) return "female";
            return sex;
        }
        case RowKind::number:
            break;
    }
    return member.fields[static_cast<std::size_t>(row - 2)];
}

Party party_of(const character::PartySpan& bytes) {
    Party party;
    for (int k = 0; k < character::party_size; ++k) {
        party[static_cast<std::size_t>(k)] = character::member_of(character::member_span(bytes, k));
    }
    return party;
}

Json dump_party(const Party& party, const std::string& file_name, std::optional<int> only) {
    Json members = Json::object();
    for (int k = 0; k < character::party_size; ++k) {
        // `only` counts from 0 but the keys from 1: 2 leaves just "3". The others are left out,
        // not null, so apply_patch leaves them alone.
        if (only && *only != k) continue;
        members[std::to_string(k + 1)] = member_json(party[static_cast<std::size_t>(k)]);
    }
    return {{"format", party_format},
            {"version", party_version},
            {"file", file_name},
            {"members", members}};
}

// Describes what a dump may hold, not what a patch may set: numbers go up to 255 here, though
// take_number refuses a new one over 99.
Json party_schema() {
    const Json byte = {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}};
    Json member = {{"type", "object"}, {"properties", Json::object()}, {"required", Json::array()}};
    for (const FieldName& field : field_names()) {
        Json value;
        switch (kind_of(field.row)) {
            case RowKind::name:
                value = {{"type", "string"}, {"maxLength", name_width(field.row)}};
                break;
            case RowKind::sex:
                value = {{"oneOf", {{{"enum", {"male", "female"}}}, byte}}};
                break;
            case RowKind::number:
                value = byte;
                break;
        }
        if (field.group.empty()) {
            member["properties"][field.name] = value;
            member["required"].push_back(field.name);
            continue;
        }
        const std::string group(field.group);
        // The first field of a group creates its object and lists the group as required, once;
        // later fields only add to it.
        if (!member["properties"].contains(group)) {
            member["properties"][group] = {
                {"type", "object"}, {"properties", Json::object()}, {"required", Json::array()}};
            member["required"].push_back(group);
        }
        member["properties"][group]["properties"][field.name] = value;
        member["properties"][group]["required"].push_back(field.name);
    }
    // No member is listed as required, because a dump made with `only` holds just one; keys
    // outside "1" to "4" are ruled out.
    Json members = {
        {"type", "object"}, {"properties", Json::object()}, {"additionalProperties", false}};
    for (int k = 1; k <= character::party_size; ++k) {
        members["properties"][std::to_string(k)] = member;
    }
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "A Fenmarrow party as fenedit dumps it"},
            {"type", "object"},
            {"properties",
             {{"format", {{"const", party_format}}},
              {"version", {{"const", party_version}}},
              {"file", {{"type", "string"}}},
              {"members", members}}},
            {"required", {"format", "version", "file", "members"}}};
}

// A name comes without JSON quotes or escapes, unlike in the lines of a diff.
std::string value_text(const Member& member, int row) {
    const Json value = row_value(member, row);
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// A refused value leaves the row as it was, since each take_ function writes only once its checks
// have passed.
std::string take_value(Member& member, const Member& as_read, int row, const Json& value) {
    switch (kind_of(row)) {
        case RowKind::name:
            return row == 0
                       ? take_name(member.nickname, as_read.nickname, name_width(row), value)
                       : take_name(member.real_name, as_read.real_name, name_width(row), value);
        case RowKind::sex:
            return take_sex(member.fields[1], as_read.fields[1], value);
        case RowKind::number:
            break;
    }
    const auto index = static_cast<std::size_t>(row - 2);
    return take_number(member.fields[index], as_read.fields[index], value);
}

// Goes on after a refusal so that all are reported together. Fields that passed are already in
// `party` by then, so a caller must use it only if the list comes back empty.
std::vector<std::string> apply_patch(Party& party, const Json& patch) {
    std::vector<std::string> refused;
    if (!patch.is_object()) return {"the patch must be a JSON object"};
    // Copied before any change, so that each value is judged against what the save held and not
    // against a field already patched.
    const Party as_read = party;
    for (const auto& [key, value] : patch.items()) {
        if (key == "format" || key == "version") {
            // Both keys may be absent, so a bare {"members": ...} from difference_patch works as
            // well as a whole dump; if given, they must match.
            const Json wanted = key == "format" ? Json(party_format) : Json(party_version);
            if (value != wanted) refused.push_back(key + ": must be " + wanted.dump());
        } else if (key == "file") {
            // A dump of one file may be applied to another.
            if (!value.is_string()) refused.push_back("file: must be a text");
        } else if (key != "members") {
            refused.push_back(key + ": no such field");
        } else if (!value.is_object()) {
            refused.push_back("members: must be an object");
        } else {
            for (const auto& [number, member] : value.items()) {
                const std::optional<int> k = member_number(number);
                if (!k) {
                    refused.push_back("members." + number + ": no such member (1 to 4)");
                } else if (member.is_null()) {
                    refused.push_back("members." + number + ": cannot be removed");
                } else {
                    const auto at = static_cast<std::size_t>(*k);
                    patch_member(party[at], as_read[at], member, number, refused);
                }
            }
        }
    }
    return refused;
}

}  // namespace commands
