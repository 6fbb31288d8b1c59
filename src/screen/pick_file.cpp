// The file picker: lists a directory's subdirectories and matching files in rows of a
// three-row view, moves a bar over them, walks into subdirectories and returns a file's path.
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
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "screen/kit_state.h"
#include "screen/message.h"

namespace screen {

bool pick_read_no_key = false;

namespace {

// The directory the last pick started in, when it could not be gone back to.
std::string lost_start;

}  // namespace

void reset_picker() {
    pick_read_no_key = false;
    lost_start.clear();
}

namespace {

constexpr std::size_t list_capacity = 500;
constexpr char cut_title_mark = '\xAE';  // «

struct Entry {
    std::string name;   // the stored bytes, with the path separator after a subdirectory
    std::string shown;  // the cells drawn: CP437, cut to the interior's width
    bool directory;
};

// One listing in its window: the entries, their layout, the view and the bar.
struct Listing {
    int top, left, width, view_rows;
    std::uint8_t window_attribute, bar_attribute;
    std::vector<Entry> entries;
    int entry_width = 0;  // L: the widest entry's cells
    int per_row = 1;      // C
    int view = 0;         // the list row the view starts with
    int bar = 0;
    int error = 0;  // errno of a listing that could not be read
};

int count(const Listing& listing) {
    return static_cast<int>(listing.entries.size());
}

int row_count(const Listing& listing) {
    return (count(listing) + listing.per_row - 1) / listing.per_row;
}

int row_of(const Listing& listing, int entry) {
    return entry / listing.per_row;
}

bool in_view(const Listing& listing, int entry) {
    return row_of(listing, entry) >= listing.view &&
           row_of(listing, entry) < listing.view + listing.view_rows;
}

// The view starts at `row`, but never so late that its last row is empty, nor before row 0.
void place_view(Listing& listing, int row) {
    listing.view = std::clamp(row, 0, std::max(0, row_count(listing) - listing.view_rows));
}

int view_last_entry(const Listing& listing) {
    return std::min(count(listing), (listing.view + listing.view_rows) * listing.per_row) - 1;
}

void move_left(Listing& listing) {
    if (listing.bar == 0) return;
    if (listing.bar == listing.view * listing.per_row) --listing.view;
    --listing.bar;
}

void move_right(Listing& listing) {
    if (listing.bar == count(listing) - 1) return;
    if (listing.bar == view_last_entry(listing)) ++listing.view;
    ++listing.bar;
}

void move_up(Listing& listing) {
    if (listing.bar - listing.per_row >= 0 && in_view(listing, listing.bar - listing.per_row)) {
        listing.bar -= listing.per_row;
    } else if (listing.view > 0) {
        --listing.view;
        listing.bar -= listing.per_row;
    }
}

void move_down(Listing& listing) {
    const int below = listing.bar + listing.per_row;
    if (below < count(listing) && in_view(listing, below)) {
        listing.bar = below;
    } else if (!in_view(listing, count(listing) - 1)) {
        ++listing.view;
        if (below < count(listing)) listing.bar = below;
    }
}

void page_up(Listing& listing) {
    if (listing.view == 0) return;
    const int before = listing.view;
    place_view(listing, listing.view - listing.view_rows);
    listing.bar += (listing.view - before) * listing.per_row;
}

void page_down(Listing& listing) {
    if (in_view(listing, count(listing) - 1)) return;
    const int before = listing.view;
    place_view(listing, listing.view + listing.view_rows);
    listing.bar += (listing.view - before) * listing.per_row;
    if (listing.bar >= count(listing)) listing.bar -= listing.per_row;
}

void go_home(Listing& listing) {
    listing.bar = 0;
    listing.view = 0;
}

void go_end(Listing& listing) {
    listing.bar = count(listing) - 1;
    if (!in_view(listing, listing.bar)) place_view(listing, row_of(listing, listing.bar));
}

struct KeyRule {
    host::Key key;
    void (*apply)(Listing&);
};

constexpr std::array<KeyRule, 8> key_rules = {{
    {host::key_left, move_left},
    {host::key_right, move_right},
    {host::key_up, move_up},
    {host::key_down, move_down},
    {host::key_pgup, page_up},
    {host::key_pgdn, page_down},
    {host::key_home, go_home},
    {host::key_end, go_end},
}};

std::uint8_t upper(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// The next entry after the bar, wrapping round, whose first cell is the typed character.
void search(Listing& listing, std::uint8_t typed) {
    for (int step = 1; step < count(listing); ++step) {
        const int i = (listing.bar + step) % count(listing);
        const auto first =
            static_cast<std::uint8_t>(listing.entries[static_cast<std::size_t>(i)].shown[0]);
        if (upper(first) != upper(typed)) continue;
        listing.bar = i;
        if (!in_view(listing, i)) place_view(listing, row_of(listing, i));
        return;
    }
}

int entry_column(const Listing& listing, int j) {
    const int spare = listing.width - listing.per_row * listing.entry_width;
    const int gap = spare / (listing.per_row + 1);
    const int margin = (spare % (listing.per_row + 1)) / 2;
    return listing.left + 1 + margin + gap * (j + 1) + listing.entry_width * j;
}

void draw(const Listing& listing) {
    const std::string blank(static_cast<std::size_t>(listing.width), ' ');
    for (int r = 0; r < listing.view_rows; ++r) {
        const int screen_row = listing.top + 1 + r;
        print_at(screen_row, listing.left + 1, listing.window_attribute, blank);
        for (int j = 0; j < listing.per_row; ++j) {
            const int i = (listing.view + r) * listing.per_row + j;
            if (i >= count(listing)) break;
            std::string text = listing.entries[static_cast<std::size_t>(i)].shown;
            text.resize(static_cast<std::size_t>(listing.entry_width), ' ');
            print_at(screen_row, entry_column(listing, j),
                     i == listing.bar ? listing.bar_attribute : listing.window_attribute, text);
        }
    }
}

// A name as cells no wider than the interior; a cut one ends in "~" (before the separator of a
// subdirectory) so that it does not pass for a whole name.
std::string shown_name(const Entry& entry, int width) {
    std::string cells = host::utf8_to_cp437(entry.name);
    const auto room = static_cast<std::size_t>(width);
    if (cells.size() <= room) return cells;
    cells.resize(room - (entry.directory ? 2 : 1));
    cells += '~';
    if (entry.directory) cells += host::path_separator;
    return cells;
}

enum class ListingResult { listed, unreadable, out_of_memory };

// The least names offered, at most `capacity` of them: a heap with the greatest on top, so
// that a folder of any size keeps the same ones in whatever order the system lists it.
class LeastNames {
  public:
    explicit LeastNames(std::size_t capacity) : capacity_(capacity) { heap_.reserve(capacity); }

    // Whether `name` would be kept: a cheap test before the costlier ones.
    bool wants(std::string_view name) const {
        return heap_.size() < capacity_ || (capacity_ > 0 && name < heap_.front());
    }

    void offer(std::string_view name) {
        if (heap_.size() < capacity_) {
            heap_.emplace_back(name);
            std::push_heap(heap_.begin(), heap_.end());
        } else if (wants(name)) {
            std::pop_heap(heap_.begin(), heap_.end());
            heap_.back() = name;
            std::push_heap(heap_.begin(), heap_.end());
        }
    }

    // In ascending order; std::string compares its bytes as unsigned codes.
    std::vector<std::string> sorted() {
        std::sort_heap(heap_.begin(), heap_.end());
        return std::move(heap_);
    }

  private:
    std::size_t capacity_;
    std::vector<std::string> heap_;
};

// Subdirectories first, the least names up to the capacity; then the matching files with the
// least names while there is room. Then all of them in the order of their bytes.
ListingResult read_listing(const std::string& directory, const std::string& pattern,
                           Listing& listing) {
    try {
        LeastNames subdirectories(list_capacity), files(list_capacity);
        std::string with_slash;
        const bool read =
            host::list_directory(directory, [&](std::string_view name, host::EntryKind kind) {
                if (kind == host::EntryKind::directory) {
                    with_slash.assign(name);
                    with_slash += host::path_separator;
                    subdirectories.offer(with_slash);
                } else if (files.wants(name) && host::matches_pattern(pattern, name)) {
                    files.offer(name);
                }
                return true;
            });
        if (!read) {
            listing.error = errno;
            return ListingResult::unreadable;
        }
        listing.entries.clear();
        for (std::string& name : subdirectories.sorted()) {
            listing.entries.push_back(Entry{std::move(name), {}, true});
        }
        for (std::string& name : files.sorted()) {
            if (listing.entries.size() == list_capacity) break;
            listing.entries.push_back(Entry{std::move(name), {}, false});
        }
    } catch (const std::bad_alloc&) {
        return ListingResult::out_of_memory;
    }
    // std::string compares its bytes as unsigned codes.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    listing.entry_width = 0;
    for (Entry& entry : listing.entries) {
        entry.shown = shown_name(entry, listing.width);
        listing.entry_width = std::max(listing.entry_width, static_cast<int>(entry.shown.size()));
    }
    listing.per_row = std::max(1, (listing.width - 2) / (listing.entry_width + 2));
    listing.view = 0;
    listing.bar = 0;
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

host::Key read_picker_key() {
    read_key();
    pick_read_no_key = false;
    return current_key();
}

// The keys of one listing until Enter or Esc; Enter gives the highlighted entry.
std::optional<int> choose(Listing& listing) {
    for (;;) {
        draw(listing);
        const host::Key key = read_picker_key();
        if (key == host::key_enter) return listing.bar;
        if (key == host::key_esc) return std::nullopt;
        const auto rule = std::find_if(key_rules.begin(), key_rules.end(),
                                       [key](const KeyRule& r) { return r.key == key; });
        if (rule != key_rules.end()) {
            rule->apply(listing);
        } else if (!key.extended && key.code != 0) {
            search(listing, key.code);
        }
    }
}

// The picker's arguments but the pattern, as main passes them.
struct PickerArguments {
    int top, left, bottom, right, box_type;
    std::uint8_t border_attribute, window_attribute, bar_attribute;
    bool show_path;
    void (*on_open)();
};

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
void report_folder(const Entry& entry, FolderStep step, int error) {
    const std::string heading = "Cannot open folder";
    const std::string name = host::utf8_to_cp437(entry.name.substr(0, entry.name.size() - 1));
    const char* reason =
        step == FolderStep::enter ? "It cannot be entered." : "Its entries cannot be read.";
    for (const FolderReason& known : folder_reasons) {
        if (known.error == error) reason = known.text;
    }
    show_message_about(heading, name, {reason});
}

// From the first listing to a chosen file or a failure; the caller changes back to `start`.
int walk(const PickerArguments& arguments, const std::string& start, const std::string& pattern,
         std::string& path) {
    std::string directory = start;
    Listing listing{arguments.top,
                    arguments.left,
                    arguments.right - arguments.left - 1,
                    arguments.bottom - arguments.top - 1,
                    arguments.window_attribute,
                    arguments.bar_attribute,
                    {}};
    Entry last_entered;
    const Entry* entered = nullptr;  // the entry last walked into, for its name
    for (bool first = true;; first = false) {
        switch (read_listing(directory, pattern, listing)) {
            case ListingResult::unreadable:
                if (entered != nullptr) report_folder(*entered, FolderStep::read, listing.error);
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
        draw(listing);
        if (arguments.on_open != nullptr) arguments.on_open();
        const std::optional<int> chosen = choose(listing);
        close_window();
        if (!chosen) return kit_escape;
        Entry entry = listing.entries[static_cast<std::size_t>(*chosen)];
        if (!entry.directory) {
            path = directory;
            if (!directory.ends_with(host::path_separator)) path += host::path_separator;
            path += entry.name;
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

std::string pick_file(int top, int left, int bottom, int right, int box_type,
                      std::uint8_t border_attribute, std::uint8_t window_attribute,
                      std::uint8_t bar_attribute, bool show_path, const char* pattern,
                      void (*on_open)()) {
    pick_read_no_key = true;
    std::string upper_pattern = pattern;
    for (char& c : upper_pattern) c = static_cast<char>(upper(static_cast<std::uint8_t>(c)));
    if (!lost_start.empty()) {
        // The last pick chose a file but could not go back to where it started.
        if (!host::change_directory(lost_start)) {
            kit_error = kit_start_directory_gone;
            return {};
        }
        lost_start.clear();
    }
    const auto start = host::working_directory();
    if (!start) {
        kit_error = errno == ENAMETOOLONG ? kit_start_path_too_long : kit_start_directory_gone;
        return {};
    }
    std::string path;
    int state = walk(PickerArguments{top, left, bottom, right, box_type, border_attribute,
                                     window_attribute, bar_attribute, show_path, on_open},
                     *start, upper_pattern, path);
    // Whatever happened, the program goes on in the directory it started in. A file chosen
    // has its whole path, so it can still be opened when that directory has gone.
    if (!host::change_directory(*start)) {
        if (state == kit_ok) {
            lost_start = *start;
        } else {
            state = kit_start_directory_gone;
        }
    }
    kit_error = state;
    return path;
}

}  // namespace screen
