// Where the character sheet's thirty values stand, how far the keys may take them, and the
// sheet's label lines in the order they are drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace character {

// Where a sheet row's value stands and how far Right, PgUp and Tab may take it.
struct SheetRow {
    std::uint16_t screen_row, column, width, maximum;
};

// Indexed by the sheet row; row r from 2 on edits character_fields[r - 2].
constexpr std::array<SheetRow, 30> sheet_layout = {{
    {8, 23, 9, 0},    // Nickname
    {9, 23, 23, 0},   // Real name
    {10, 23, 4, 99},  // Age
    {11, 23, 8, 1},   // Sex
    {12, 23, 4, 99},  // Endurance
    {13, 23, 4, 99},  // Strength
    {14, 23, 4, 99},  // Agility
    {15, 23, 4, 99},  // Perception
    {16, 23, 4, 99},  // Intelligence
    {17, 23, 4, 99},  // Charisma
    {18, 23, 4, 99},  // Divine Favor
    {19, 23, 4, 99},  // Edged Weapons
    {20, 23, 4, 99},  // Impact Weapons
    {21, 23, 4, 99},  // Flail Weapons
    {22, 23, 4, 99},  // Polearm Weapons
    {8, 70, 4, 99},   // Thrown Weapons
    {9, 70, 4, 99},   // Bow Weapons
    {10, 70, 4, 99},  // Missile Device
    {11, 70, 4, 99},  // Alchemy
    {12, 70, 4, 99},  // Religious Training
    {13, 70, 4, 99},  // Virtue
    {14, 70, 4, 99},  // Speak Common
    {15, 70, 4, 99},  // Speak Latin
    {16, 70, 4, 99},  // Read & Write
    {17, 70, 4, 99},  // Healing
    {18, 70, 4, 99},  // Artifice
    {19, 70, 4, 99},  // Stealth
    {20, 70, 4, 99},  // Streetwise
    {21, 70, 4, 99},  // Riding
    {22, 70, 4, 99},  // Woodwise
}};

constexpr int nickname_row = 0;
constexpr int real_name_row = 1;
constexpr int age_row = 2;
constexpr int sex_row = 3;
constexpr int number_cells = 3;  // a number fills the first three of its bar's four cells

constexpr std::uint8_t frame_attribute = 0x71;
constexpr std::uint8_t value_attribute = 0x74;
constexpr std::uint8_t bar_attribute = 0x5E;

// One line of labels: the left one (16 characters) and the right one (19 characters).
struct LabelLine {
    std::string_view left, right;
};

// Screen rows 8 to 22, top to bottom.
constexpr std::array<LabelLine, 15> sheet_labels = {{
    {"Nickname       :", "Thrown Weapons    :"},
    {"Real name      :", "Bow Weapons       :"},
    {"Age            :", "Missile Device    :"},
    {"Sex            :", "Alchemy           :"},
    {"Endurance      :", "Religious Training:"},
    {"Strength       :", "Virtue            :"},
    {"Agility        :", "Speak Common      :"},
    {"Perception     :", "Speak Latin       :"},
    {"Intelligence   :", "Read & Write      :"},
    {"Charisma       :", "Healing           :"},
    {"Divine Favor   :", "Artifice          :"},
    {"Edged Weapons  :", "Stealth           :"},
    {"Impact Weapons :", "Streetwise        :"},
    {"Flail Weapons  :", "Riding            :"},
    {"Polearm Weapons:", "Woodwise          :"},
}};

}  // namespace character
