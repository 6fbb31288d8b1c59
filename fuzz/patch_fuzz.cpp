// A merge patch of any bytes over a party: it is refused or taken, never a crash; what is
// taken moves no value above 99 (one already above may stay), keeps the names to their
// widths and to code page 437, and changes no byte outside the fields it names.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/party_edit.h"
#include "commands/party_json.h"

namespace {

[[noreturn]] void fail(const char* what, long offset = -1) {
    std::fprintf(stderr, "patch: %s (party byte %ld)\n", what, offset);
    std::abort();
}

// Every byte differs from its neighbours, many values are above 99, the names hold no NUL.
character::PartyRead patterned_party() {
    character::PartyRead read;
    for (std::size_t i = 0; i < read.bytes.size(); ++i) {
        read.bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
    }
    return read;
}

// Whether party byte `at` lies in a field of member `k` that the patch may have changed.
bool in_fields(long at) {
    const long member = at / character::record_size;
    const long offset = at % character::record_size;
    if (member >= character::party_size) return false;
    for (const character::RecordField& field : character::record_layout) {
        if (offset >= field.offset && offset < field.offset + field.width) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const character::PartyRead read = patterned_party();
    static const commands::Party as_read = commands::party_of(read.bytes);
    const auto patch = commands::Json::parse(data, data + size, nullptr, false);
    if (patch.is_discarded()) return 0;
    commands::Party party = as_read;
    // A refused patch is never written, whatever it left in memory.
    if (!commands::apply_patch(party, patch).empty()) return 0;
    for (std::size_t k = 0; k < party.size(); ++k) {
        for (std::size_t i = 0; i < party[k].fields.size(); ++i) {
            const std::uint16_t value = party[k].fields[i];
            const std::uint16_t most = i == 1 ? 1 : 99;
            if (value > most && value != as_read[k].fields[i]) fail("a value moved out of range");
        }
        if (party[k].nickname[9] != '\0' || party[k].real_name[23] != '\0') fail("a name too long");
    }
    const character::PartySpan bytes = commands::party_bytes(read, party);
    for (long at = 0; at < character::party_bytes; ++at) {
        const auto i = static_cast<std::size_t>(at);
        if (bytes[i] != read.bytes[i] && !in_fields(at)) fail("a byte outside the fields", at);
    }
    for (int k = 0; k < character::party_size; ++k) {
        const character::MemberSpan span = character::member_span(bytes, k);
        const character::MemberSpan old = character::member_span(read.bytes, k);
        const character::RecordField first = character::field_of(character::Field::attributes);
        const character::RecordField copy = character::field_of(character::Field::attributes_copy);
        for (long j = 0; j < first.width; ++j) {
            const auto a = static_cast<std::size_t>(first.offset + j);
            const auto b = static_cast<std::size_t>(copy.offset + j);
            if (span[a] != old[a] && span[b] != span[a]) fail("the second block left behind", j);
        }
    }
    // What was taken reads back as the patch made it, and its dump, given back, changes nothing.
    if (commands::party_of(bytes) != party) fail("the bytes do not hold the party");
    commands::Party again = party;
    if (!commands::apply_patch(again, commands::dump_party(party, "F")).empty() || again != party) {
        fail("the dump of a patched party is not taken back unchanged");
    }
    return 0;
}
