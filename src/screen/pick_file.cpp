// The file picker's window: shows a listing of one directory in its frame with the path as
// title, reads the keys, walks into subdirectories and returns a file's path.
#include "screen/pick_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cp437.h"
#include "host/directory.h"
#include "host/keys.h"
#include "host/paste.h"
#include "screen/help_window.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "screen/kit_state.h"
#include "screen/message.h"
#include "screen/pasted_path.h"
#include "screen/picker_listing.h"

namespace screen {
namespace {

constexpr std::array<HelpKey, 11> picker_help_keys = {{
    {"arrows", "choose an entry"},
    {"PgUp, PgDn", "the view 3 rows up, down"},
    {"Home, End", "first or last entry"},
    {"a letter", "the next entry with it"},
    {"Enter", "open the folder or file"},
    {"Esc", "end the run"},
    {"Ctrl+L", "draw again"},
    {"F1", "this help"},
    {"a click", "choose; again: open"},
    {"the wheel", "the view up, down"},
    {"a paste", "open its folder or save"},
}};

constexpr char cut_title_mark = '\xAE';  // «

// One listing in its window: where it stands and its colours, around the listing itself.
struct ListingWindow {
    int top, left;
    std::uint8_t window_attribute, bar_attribute;
    PickerListing listing;
    int error = 0;  // errno of a listing that could not be read
};

void draw(const ListingWindow& shown) {
    const PickerListing& listing = shown.listing;
    const std::string blank(static_cast<std::size_t>(listing.width), ' ');
    for (int r = 0; r < listing.view_rows; ++r) {
        const int screen_row = shown.top + 1 + r;
        print_at(screen_row, shown.left + 1, shown.window_attribute, blank);
        for (int j = 0; j < listing.per_row; ++j) {
            const std::optional<int> i = entry_in_view(listing, r, j);
            if (!i) break;
            std::string text = listing.entries[static_cast<std::size_t>(*i)].shown;
            text.resize(static_cast<std::size_t>(listing.entry_width), ' ');
            print_at(screen_row, shown.left + 1 + entry_offset(listing, j),
                     *i == listing.bar ? shown.bar_attribute : shown.window_attribute, text);
        }
    }
}

enum class ListingResult { listed, unreadable, out_of_memory };

// Subdirectories first, the least names up to the capacity; then the matching files with the
// least names while there is room.
ListingResult read_listing(const std::string& directory, const std::string& pattern,
                           ListingWindow& shown) {
    std::vector<PickerEntry> entries;
    try {
        PickerNames names;
        const bool read =
            host::list_directory(directory, [&](std::string_view name, host::EntryKind kind) {
                if (kind == host::EntryKind::directory) {
                    names.offer_subdirectory(name);
                } else if (names.wants_file(name) && host::matches_pattern(pattern, name)) {
                    names.offer_file(name);
                }
                return true;
            });
        if (!read) {
            shown.error = errno;
            return ListingResult::unreadable;
        }
        entries = names.entries();
    } catch (const std::bad_alloc&) {
        return ListingResult::out_of_memory;
    }
    lay_out(shown.listing, std::move(entries));
    return ListingResult::listed;
}

void draw_title(int top, int left, int width, std::uint8_t attribute, const std::string& directory,
                const std::string& pattern) {
    // Appended to: g++ 12 at -O3 takes prepending to a temporary for an overlap (-Wrestrict).
    std::string title = " ";
    title += host::utf8_to_cp437(directory);
    if (!directory.ends_with(host::path_separator)) title += host::path_separator;
    title += pattern + " ";
    // Too long, it keeps its end, where the folder's name and the pattern are: a blank, a mark
    // that something is left out (CP437 has no ellipsis; its "«" says "more before"), and the
    // last cells.
    const auto room = static_cast<std::size_t>(width);
    if (title.size() > room) {
        std::string kept = " ";
        kept += cut_title_mark;
        kept.append(title, title.size() - (room - 2));
        title = std::move(kept);
    }
    const int length = static_cast<int>(title.size());
    const int start = length > width - 2 ? left + 1 : left + 1 + width / 2 - length / 2;
    print_at(top, start, attribute, title);
}

// The entry a click is on, if it is on one: in the interior, on an entry's cells.
std::optional<int> clicked_entry(const ListingWindow& shown, host::MouseEvent click) {
    const PickerListing& listing = shown.listing;
    const int view_row = click.row - (shown.top + 1);
    const int offset = click.column - (shown.left + 1);
    if (view_row < 0 || view_row >= listing.view_rows || offset < 0 || offset >= listing.width) {
        return std::nullopt;
    }
    return entry_at(listing, view_row, offset);
}

// A folder or a save file that a paste named.
struct PastedTarget {
    bool folder;
    std::string path;  // absolute, as the system resolves it
};

// What the pasted text names, looked up from `directory` (the listing's, and the working
// directory, which is current again afterwards): a folder, a file that matches the pattern, or
// nothing.
std::optional<PastedTarget> pasted_target(const std::string& text, const std::string& directory,
                                          const std::string& pattern) {
    const std::string path = pasted_path(text, host::path_separator);
    if (path.empty()) return std::nullopt;
    std::optional<PastedTarget> found;
    if (host::change_directory(path)) {
        if (const auto now = host::working_directory()) found = PastedTarget{true, *now};
    } else {
        const std::size_t cut = path.find_last_of(host::path_separator == '/' ? "/" : "/\\");
        const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        std::string parent = cut == std::string::npos ? "." : path.substr(0, cut + 1);
        const auto now = host::matches_pattern(pattern, name) && host::change_directory(parent)
                             ? host::working_directory()
                             : std::nullopt;
        bool is_file = false;
        if (now) {
            host::list_directory(*now, [&](std::string_view entry, host::EntryKind kind) {
                is_file = entry == name && kind == host::EntryKind::file;
                return !is_file;
            });
        }
        if (is_file) {
            found = PastedTarget{false, *now};
            if (!found->path.ends_with(host::path_separator)) found->path += host::path_separator;
            found->path += name;
        }
    }
    static_cast<void>(host::change_directory(directory));
    return found;
}

// The keys of one listing until Enter or Esc; Enter gives the highlighted entry. A click moves
// the bar, a click under the bar is Enter (so is a double click), the wheel pages the view. A
// paste that names a folder or a save ends it too, with `pasted` set; any other is ignored.
std::optional<int> choose(ListingWindow& shown, bool& read_a_key, const std::string& directory,
                          const std::string& pattern, std::optional<PastedTarget>& pasted) {
    for (;;) {
        draw(shown);
        read_key();
        read_a_key = true;
        const host::Key key = current_key();
        if (key == host::key_enter) return shown.listing.bar;
        if (key == host::key_esc) return std::nullopt;
        if (key == host::key_paste) {
            pasted = pasted_target(host::pasted_text(), directory, pattern);
            if (pasted) return std::nullopt;
            continue;
        }
        if (key == host::key_f1) {
            show_help("Keys of the file picker", picker_help_keys);
            continue;
        }
        if (const auto click = last_click()) {
            const std::optional<int> entry = clicked_entry(shown, *click);
            if (entry && *entry == shown.listing.bar) return *entry;
            if (entry) shown.listing.bar = *entry;
        } else if (const int turn = last_wheel_turn(); turn != 0) {
            apply_picker_key(shown.listing, turn < 0 ? host::key_pgup : host::key_pgdn);
        } else {
            apply_picker_key(shown.listing, key);
        }
    }
}

// Why a folder the user chose could not be opened, by the system's error; what is not here is
// told by the step that failed.
struct FolderReason {
    int error;
    const char* text;
};
constexpr std::array<FolderReason, 6> folder_reasons = {{
    {ENAMETOOLONG, "Its path is too long."},
    {EACCES, "Access to it is refused."},
    {EPERM, "Access to it is refused."},
    {ENOENT, "It is no longer there."},
    {ENOTDIR, "It is no longer a folder."},
    {ELOOP, "It links in a loop."},
}};

enum class FolderStep { enter, read };

// Names the folder and says why it cannot be opened; `error` is errno as the step left it.
void report_folder(const PickerEntry& entry, FolderStep step, int error) {
    const std::string heading = "Cannot open folder";
    const std::string name = host::utf8_to_cp437(entry.name.substr(0, entry.name.size() - 1));
    const char* reason =
        step == FolderStep::enter ? "It cannot be entered." : "Its entries cannot be read.";
    for (const FolderReason& known : folder_reasons) {
        if (known.error == error) reason = known.text;
    }
    show_message_about(heading, name, {reason});
}

// From the first listing to a chosen file or a failure, the state; the caller changes back to
// `start`.
int walk(const PickerArguments& arguments, const std::string& start, const std::string& pattern,
         PickResult& result) {
    std::string directory = start;
    ListingWindow shown{
        arguments.top, arguments.left, arguments.window_attribute, arguments.bar_attribute, {}};
    PickerListing& listing = shown.listing;
    listing.width = arguments.right - arguments.left - 1;
    listing.view_rows = arguments.bottom - arguments.top - 1;
    PickerEntry last_entered;
    const PickerEntry* entered = nullptr;  // the entry last walked into, for its name
    for (bool first = true;; first = false) {
        switch (read_listing(directory, pattern, shown)) {
            case ListingResult::unreadable:
                if (entered != nullptr) report_folder(*entered, FolderStep::read, shown.error);
                return kit_directory_failed;
            case ListingResult::out_of_memory:
                return kit_out_of_memory;
            case ListingResult::listed:
                break;
        }
        // Only a root can come up empty on a real file system, and only as the first listing:
        // every directory walked into has its parent entry.
        if (listing.entries.empty()) {
            return first ? kit_nothing_to_list : kit_directory_failed;
        }
        if (open_window(arguments.top, arguments.left, arguments.bottom, arguments.right,
                        arguments.box_type, arguments.border_attribute,
                        arguments.window_attribute) == 0) {
            return kit_error;
        }
        if (arguments.show_path)
            draw_title(arguments.top, arguments.left, listing.width, arguments.border_attribute,
                       directory, pattern);
        draw(shown);
        if (arguments.on_open != nullptr) arguments.on_open();
        std::optional<PastedTarget> pasted;
        const std::optional<int> chosen =
            choose(shown, result.read_a_key, directory, pattern, pasted);
        close_window();
        if (pasted && !pasted->folder) {
            result.path = pasted->path;
            return kit_ok;
        }
        if (pasted) {
            // Listed as if walked into; a folder that went in between is told as one.
            const bool changed = host::change_directory(pasted->path);
            const auto now = changed ? host::working_directory() : std::nullopt;
            last_entered = PickerEntry{};
            last_entered.name = pasted->path + host::path_separator;
            last_entered.directory = true;
            entered = &last_entered;
            if (!now) {
                report_folder(last_entered, FolderStep::enter, errno);
                return kit_directory_failed;
            }
            directory = *now;
            continue;
        }
        if (!chosen) return kit_escape;
        PickerEntry entry = listing.entries[static_cast<std::size_t>(*chosen)];
        if (!entry.directory) {
            result.path = directory;
            if (!directory.ends_with(host::path_separator)) result.path += host::path_separator;
            result.path += entry.name;
            return kit_ok;
        }
        const bool changed = host::change_directory(entry.name.substr(0, entry.name.size() - 1));
        // Entered by its name, a folder may still have a path longer than the system takes.
        const auto now = changed ? host::working_directory() : std::nullopt;
        if (!now) {
            report_folder(entry, FolderStep::enter, errno);
            return kit_directory_failed;
        }
        directory = *now;
        last_entered = std::move(entry);
        entered = &last_entered;
    }
}

}  // namespace

PickResult pick_file(const PickerArguments& arguments) {
    PickResult result{{}, kit_ok, false};
    std::string upper_pattern = arguments.pattern;
    for (char& c : upper_pattern) c = static_cast<char>(upper_case(static_cast<std::uint8_t>(c)));
    std::string& lost_start = kit_state.lost_start;
    if (!lost_start.empty()) {
        // The last pick chose a file but could not go back to where it started.
        if (!host::change_directory(lost_start)) {
            result.state = kit_start_directory_gone;
            return result;
        }
        lost_start.clear();
    }
    const auto start = host::working_directory();
    if (!start) {
        result.state = errno == ENAMETOOLONG ? kit_start_path_too_long : kit_start_directory_gone;
        return result;
    }
    result.state = walk(arguments, *start, upper_pattern, result);
    // Whatever happened, the program goes on in the directory it started in. A file chosen
    // has its whole path, so it can still be opened when that directory has gone.
    if (!host::change_directory(*start)) {
        if (result.state == kit_ok) {
            lost_start = *start;
        } else {
            result.state = kit_start_directory_gone;
        }
    }
    return result;
}

}  // namespace screen
