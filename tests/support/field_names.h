// The field names of a dump as the tests know them, in the file's order: written out here, not
// taken from the program's table.
#pragma once

#include <string>
#include <vector>

namespace test {

inline const std::vector<std::string> top_fields = {"nickname", "real_name", "age", "sex"};
inline const std::vector<std::string> attribute_names = {
    "endurance", "strength", "agility", "perception", "intelligence", "charisma", "divine_favor"};
inline const std::vector<std::string> skill_names = {
    "edged_weapons",      "impact_weapons", "flail_weapons",  "polearm_weapons",
    "thrown_weapons",     "bow_weapons",    "missile_device", "alchemy",
    "religious_training", "virtue",         "speak_common",   "speak_latin",
    "read_and_write",     "healing",        "artifice",       "stealth",
    "streetwise",         "riding",         "woodwise"};

}  // namespace test
