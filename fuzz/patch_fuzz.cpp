// A merge patch of any bytes over a party, read and parsed as apply does: it is refused or
// taken, never a crash; its reading stops at the limit, its parse holds memory in proportion
// to its size and ends in bounded time; what is taken moves no value above 99 (one already
// above may stay), keeps the names to their widths and to code page 437, and changes no byte
// outside the fields it names. A key twice in an object is never taken, and the difference of
// what was taken, as diff --json gives it, makes the same party again.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "commands/party_diff.h"
#include "commands/party_edit.h"
#include "commands/party_json.h"
#include "commands/patch_input.h"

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

// The bytes held by what was allocated since counting began, and the most they came to.
bool counting = false;
long held = 0, most_held = 0;

void on_allocation(const volatile void*, std::size_t size) {
    if (!counting) return;
    held += static_cast<long>(size);
    most_held = std::max(most_held, held);
}

void on_release(const volatile void* block) {
    if (counting) held -= static_cast<long>(__sanitizer_get_allocated_size(block));
}

// What read_patch makes of these bytes as a stream.
std::optional<std::string> read_bytes(const void* data, std::size_t size) {
    std::FILE* stream = fmemopen(const_cast<void*>(data), size, "rb");
    if (stream == nullptr) fail("fmemopen");
    std::string why;
    std::optional<std::string> text = commands::read_patch(stream, why);
    std::fclose(stream);
    return text;
}

// The keys the text holds: each string followed by a colon, outside strings. For a text that
// parsed, so that it is JSON.
long keys_in(const std::string& text) {
    long keys = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\') ++i;
        }
        std::size_t next = i + 1;
        while (next < text.size() &&
               std::string_view(" \t\r\n").find(text[next]) != std::string_view::npos) {
            ++next;
        }
        if (next < text.size() && text[next] == ':') ++keys;
    }
    return keys;
}

// The keys of every object in the value.
long keys_in(const commands::Json& value) {
    long keys = 0;
    if (value.is_object()) keys += static_cast<long>(value.size());
    if (value.is_structured()) {
        for (const commands::Json& inner : value) keys += keys_in(inner);
    }
    return keys;
}

// The parse keeps a few values per byte of the patch, each a few dozen bytes at most, and
// walks each byte once, looking a key up among at most the width limit's others.
constexpr long bytes_held_per_byte = 64, bytes_held_at_most_beside = 1 << 14;
constexpr double seconds_per_mebibyte = 2, seconds_beside = 0.5;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(on_allocation, on_release);
    // The limit holds before any parse: inputs that long are more than the fuzzer makes.
    std::string patch(commands::patch_limit, ' ');
    patch[0] = '{';
    patch[1] = '}';
    if (read_bytes(patch.data(), patch.size()) != patch) fail("a patch at the limit not read");
    patch += ' ';
    if (read_bytes(patch.data(), patch.size())) fail("a patch past the limit read");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const character::PartyRead read = patterned_party();
    static const commands::Party as_read = commands::party_of(read.bytes);
    const std::optional<std::string> text = read_bytes(data, size);
    if (!text) {
        if (size <= commands::patch_limit) fail("a patch under the limit not read");
        return 0;
    }
    if (*text != std::string(reinterpret_cast<const char*>(data), size)) fail("a patch misread");
    std::string why;
    held = most_held = 0;
    counting = true;
    const std::clock_t start = std::clock();
    const std::optional<commands::Json> patch = commands::parse_patch(*text, why);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    counting = false;
    const auto length = static_cast<long>(size);
    if (most_held > bytes_held_per_byte * length + bytes_held_at_most_beside) {
        std::fprintf(stderr, "patch: %ld bytes held for %ld\n", most_held, length);
        fail("the parse held too much");
    }
    if (seconds > seconds_beside + seconds_per_mebibyte * static_cast<double>(length) / (1 << 20)) {
        fail("the parse took too long");
    }
    if (!patch) return 0;
    // A key given twice in an object is refused, never one of the two silently kept.
    if (keys_in(*patch) != keys_in(*text)) fail("a key given twice was taken");
    commands::Party party = as_read;
    // A refused patch is never written, whatever it left in memory.
    if (!commands::apply_patch(party, *patch).empty()) return 0;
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
    // What diff --json makes of the change, applied to the party as read, makes the same party.
    commands::Party copied = as_read;
    if (!commands::apply_patch(copied, commands::difference_patch(as_read, party)).empty() ||
        copied != party) {
        fail("the difference of a patched party does not make it again");
    }
    return 0;
}
