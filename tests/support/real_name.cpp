/*
 * Fills character::real_name with a name cut to leave room for the closing NUL, clearing it first
 * so that nothing of an earlier name remains.
 */
#include "support/real_name.h"

#include <algorithm>

#include "character/record.h"
#include "screen/kit.h"

namespace test {

void hand_over_real_name(std::string_view name) {
    auto& real_name = character::real_name;
    const std::size_t length = std::min(name.size(), real_name.size() - 1);
    real_name.fill('\0');
    std::copy_n(name.begin(), length, real_name.begin());
    screen::trim_trailing_blanks(real_name.data());
}

}  // namespace test
