// Where each of the sheet's thirty values stands on the screen, written out for the tests so
// that a wrong place in the program does not move the test's cells with it.
#pragma once

#include <array>
#include <cstddef>

namespace test {

struct SheetPlace {
    int screen_row, column, width;  // width: the cells the bar covers
};

// By sheet row: the names, the age, the sex, then the attributes and skills down the left
// column to row 14 and down the right one from row 15.
constexpr std::array<SheetPlace, 30> sheet_places = {{
    {8, 23, 9},   // Nickname
    {9, 23, 23},  // Real name
    {10, 23, 4},  // Age
    {11, 23, 8},  // Sex
    {12, 23, 4},  // Endurance
    {13, 23, 4},  // Strength
    {14, 23, 4},  // Agility
    {15, 23, 4},  // Perception
    {16, 23, 4},  // Intelligence
    {17, 23, 4},  // Charisma
    {18, 23, 4},  // Divine Favor
    {19, 23, 4},  // Edged Weapons
    {20, 23, 4},  // Impact Weapons
    {21, 23, 4},  // Flail Weapons
    {22, 23, 4},  // Polearm Weapons
    {8, 70, 4},   // Thrown Weapons
    {9, 70, 4},   // Bow Weapons
    {10, 70, 4},  // Missile Device
    {11, 70, 4},  // Alchemy
    {12, 70, 4},  // Religious Training
    {13, 70, 4},  // Virtue
    {14, 70, 4},  // Speak Common
    {15, 70, 4},  // Speak Latin
    {16, 70, 4},  // Read & Write
    {17, 70, 4},  // Healing
    {18, 70, 4},  // Artifice
    {19, 70, 4},  // Stealth
    {20, 70, 4},  // Streetwise
    {21, 70, 4},  // Riding
    {22, 70, 4},  // Woodwise
}};

constexpr const SheetPlace& sheet_place(int sheet_row) {
    return sheet_places[static_cast<std::size_t>(sheet_row)];
}

}  // namespace test
