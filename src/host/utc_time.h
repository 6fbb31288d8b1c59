// Calendar time in UTC, which each system's C library spells its own way.
#pragma once

#include <ctime>

namespace host {

// The UTC calendar time of `time`.
void utc_of(std::time_t time, std::tm& utc);
// The time of the UTC calendar time `utc`.
std::time_t time_of_utc(std::tm& utc);

}  // namespace host
