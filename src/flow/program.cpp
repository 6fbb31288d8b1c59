#include "flow/program.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "character/record.h"
#include "flow/roster.h"
#include "flow/title_screen.h"
#include "host/console.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "screen/message.h"
#include "screen/pick_file.h"

namespace flow {

namespace {

constexpr const char* save_pattern = "*.SAV";

// The closing prompt on the bottom line, written as one string.
constexpr const char* closing_prompt =
    "\x1b[25;27H"
    "\x1b[1;30m\xc4\x1b[0m\xc4\x1b[1m\xc4 \x1b[33mHit a key to continue \x1b[37m\xc4\x1b[0m\xc4"
    "\x1b[1;30m\xc4";

// Why the run ends when the picker cannot go on: its directory is gone, or it failed before
// the user could press a key, and would fail the same way at once each time it came back.
struct EndingMessage {
    int state;
    std::vector<std::string_view> lines;
};

const std::array<EndingMessage, 4> ending_messages = {{
    {screen::kit_start_directory_gone,
     {"The folder this run started", "in was removed or renamed,", "so no file can be listed."}},
    {screen::kit_start_path_too_long,
     {"The path of the folder this", "run started in is too long,", "so no file can be listed."}},
    {screen::kit_directory_failed,
     {"The folder this run started", "in cannot be read, so no", "file can be listed."}},
    {screen::kit_out_of_memory, {"Not enough memory to show", "the list of files."}},
}};

void report_ending(int state) {
    for (const EndingMessage& message : ending_messages) {
        if (message.state == state) return screen::show_message(message.lines);
    }
    screen::show_message({"The list of files cannot", "be shown."});
}

}  // namespace

void main() {
    character::party_slot = 0;
    show_title_screen();
    // A file named at the start: Esc from its roster shows the picker of its folder.
    if (!character::save_path.empty()) show_roster();
    int state = screen::kit_ok;
    for (;;) {
        screen::PickResult picked =
            screen::pick_file({8, 4, 12, 35, 0, 0x71, 0x70, 0x5E, true, save_pattern, nullptr});
        character::save_path = std::move(picked.path);
        state = picked.state;
        if (state == screen::kit_escape || state == screen::kit_nothing_to_list) break;
        if (state == screen::kit_start_directory_gone || state == screen::kit_start_path_too_long ||
            !picked.read_a_key) {
            break;
        }
        if (state == screen::kit_ok) show_roster();
    }
    if (state == screen::kit_nothing_to_list) {
        report_no_files(save_pattern);
    } else if (state == screen::kit_escape) {
        screen::print_at(18, 23, 0x0F, "Finished with editing characters.");
    } else {
        report_ending(state);
    }
    host::console_write(closing_prompt);
    screen::read_key_or_click();
    screen::clear_screen(0x07);
    screen::show_cursor();
}

void report_no_files(const char* pattern) {
    if (screen::open_window(8, 3, 10, 34, 0, 0x71, 0x71) == 0) {
        return;  // drawing without a window would leave its cells on the backdrop for good
    }
    const std::string message = std::string("File not found: ") + pattern;
    screen::print_at(9, 5, 0x7F, message);
    screen::read_key_or_click();
    screen::close_window();
}

}  // namespace flow
