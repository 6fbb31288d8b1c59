// The paste last handed out.
#include "host/paste.h"

#include <utility>

#include "host/cp437.h"
#include "host/host_state.h"
#include "host/utf8.h"

namespace host {
// The reference is to the shared state: the next set_pasted_text or reset_host changes the text
// under it.
const std::string& pasted_text() {
    return host_state.pasted;
}

void set_pasted_text(std::string text) {
    host_state.pasted = std::move(text);
}

std::string printable_cp437(std::string_view utf8) {
    std::string codes;
    Utf8Decoder decoder;
    for (const char c : utf8) {
        auto byte = static_cast<std::uint8_t>(c);
        Utf8Decoder::Step step = decoder.take(byte);
        // The byte that breaks a sequence is offered once more: in 0xC3 "A", the "A" is kept. If
        // it breaks again, it is dropped.
        if (step == Utf8Decoder::Step::broken) step = decoder.take(byte);  // it may begin one
        if (step != Utf8Decoder::Step::character) continue;
        const char32_t character = decoder.character();
        if (character < 0x20 || character == 0x7F) continue;
        // A character the code page lacks leaves no placeholder.
        if (const auto code = unicode_to_cp437(character))
            codes.push_back(static_cast<char>(*code));
    }
    return codes;
}

}  // namespace host
