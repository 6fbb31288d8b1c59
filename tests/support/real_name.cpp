/*
 * Puts a member's name into the program's shared real_name and drives a whole load and store with
 * it, reporting how far the pass got.
 */
#include "support/real_name.h"

#include <algorithm>

#include "character/record.h"
#include "character/record_screens.h"
#include "flow/store_character.h"
#include "screen/kit.h"

namespace test {

void hand_over_real_name(std::string_view name) {
    auto& real_name = character::real_name;
    // The last byte is kept for the NUL that marks the end for the trim.
    const std::size_t length = std::min(name.size(), real_name.size() - 1);
    // Clears what a longer earlier name would leave behind the new one.
    real_name.fill('\0');
    std::copy_n(name.begin(), length, real_name.begin());
    screen::trim_trailing_blanks(real_name.data());
}

RoundTrip load_and_store_member(int slot, const std::function<void()>& between) {
    RoundTrip trip;
    character::party_slot = slot;
    trip.names_read = character::read_party_names(trip.names);
    if (!trip.names_read) return trip;
    hand_over_real_name(trip.names[static_cast<std::size_t>(slot)].data());
    trip.loaded = character::load_character();
    if (!trip.loaded) return trip;
    if (between) between();
    trip.stored = flow::store_character();
    return trip;
}

}  // namespace test
