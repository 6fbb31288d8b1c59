// The screens the program really shows, for the benchmarks: a directory of a few save files and
// the frames the program draws there on scripted keys.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "character/record.h"
#include "character/sheet.h"
#include "flow/program.h"
#include "flow/title_screen.h"
#include "host/keys.h"
#include "screen/kit.h"
#include "support/directories.h"
#include "support/save_fixture.h"
#include "support/scripted_backend.h"
#include "support/scripted_run.h"

namespace bench {

constexpr std::array<const char*, 3> save_names = {"ALPHA.SAV", "BRAVO.SAV", "CHARLIE.SAV"};
constexpr std::array<const char*, character::party_size> member_names = {
    "Aldric Vane", "Brenna Holt", "Corin Ash", "Dara Wynd"};

// A save of four members with readable names and small values. Age is 9, so that one Right
// changes the number's width as well as its digit.
inline test::Bytes party_save() {
    test::Bytes bytes = test::patterned_save(2400);
    for (std::size_t k = 0; k < character::party_size; ++k) {
        const std::size_t start =
            static_cast<std::size_t>(character::record_start + character::record_size * long(k));
        test::put_field(bytes, start + 19, member_names[k], 23);
        test::put_field(bytes, start + 44, "Wren", 9);
        bytes[start] = 9;
        bytes[start + 5] = 1;
        for (std::size_t i = 0; i < 7; ++i) bytes[start + 75 + i] = std::uint8_t(20 + i);
        for (std::size_t i = 0; i < 19; ++i) bytes[start + 89 + i] = std::uint8_t(30 + i);
    }
    return bytes;
}

// The working directory for its life: the save files above and nothing else.
struct SaveDirectory : test::TempDir {
    SaveDirectory() : TempDir(moves_in) {
        for (const char* name : save_names) test::write_file(path / name, party_save());
    }
    std::string save(std::size_t k) const { return inside(save_names[k]); }
};

// The frames of a whole run from the title screen on, one per key asked for.
inline std::vector<test::Frame> main_frames(const std::vector<host::Key>& keys) {
    return test::run_scripted(keys, flow::main).key_frames();
}

// The sheet of member 0 of `path` over the title screen, as the roster runs it: the name
// already read back, the cursor hidden.
inline std::vector<test::Frame> sheet_frames(const std::string& path,
                                             const std::vector<host::Key>& keys) {
    return test::run_scripted(keys,
                              [&] {
                                  flow::show_title_screen();
                                  character::save_path = path;
                                  character::party_slot = 0;
                                  std::strncpy(character::real_name.data(), member_names[0],
                                               character::real_name.size() - 1);
                                  screen::hide_cursor();
                                  character::edit_character();
                              })
        .key_frames();
}

}  // namespace bench
