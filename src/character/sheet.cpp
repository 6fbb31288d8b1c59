#include "character/sheet.h"

namespace character {

bool edit_character() {
    return false;
}  // not built yet

void edit_text_field(char*, std::uint16_t, std::uint16_t, std::uint16_t) {}

}  // namespace character
