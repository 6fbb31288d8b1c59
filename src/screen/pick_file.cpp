// The file picker: lists a directory's subdirectories and matching files in rows of a
// three-row view, moves a bar over them, walks into subdirectories and returns a file's path.
#include "screen/pick_file.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <vector>

#include "host/backend.h"
#include "host/cp437.h"
#include "host/directory.h"
#include "host/keys.h"
#include "screen/keyboard.h"
#include "screen/kit.h"

namespace screen {

bool pick_read_no_key = false;

namespace {

constexpr std::size_t list_capacity = 500;

struct Entry {
    std::string name;   // the stored bytes, with "/" after a subdirectory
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
};

int count(const Listing& l) {
    return static_cast<int>(l.entries.size());
}

int row_count(const Listing& l) {
    return (count(l) + l.per_row - 1) / l.per_row;
}

int row_of(const Listing& l, int entry) {
    return entry / l.per_row;
}

bool in_view(const Listing& l, int entry) {
    return row_of(l, entry) >= l.view && row_of(l, entry) < l.view + l.view_rows;
}

// The view starts at `row`, but never so late that its last row is empty, nor before row 0.
void place_view(Listing& l, int row) {
    l.view = std::clamp(row, 0, std::max(0, row_count(l) - l.view_rows));
}

int view_last_entry(const Listing& l) {
    return std::min(count(l), (l.view + l.view_rows) * l.per_row) - 1;
}

void move_left(Listing& l) {
    if (l.bar == 0) return;
    if (l.bar == l.view * l.per_row) --l.view;
    --l.bar;
}

void move_right(Listing& l) {
    if (l.bar == count(l) - 1) return;
    if (l.bar == view_last_entry(l)) ++l.view;
    ++l.bar;
}

void move_up(Listing& l) {
    if (l.bar - l.per_row >= 0 && in_view(l, l.bar - l.per_row)) {
        l.bar -= l.per_row;
    } else if (l.view > 0) {
        --l.view;
        l.bar -= l.per_row;
    }
}

void move_down(Listing& l) {
    const int below = l.bar + l.per_row;
    if (below < count(l) && in_view(l, below)) {
        l.bar = below;
    } else if (!in_view(l, count(l) - 1)) {
        ++l.view;
        if (below < count(l)) l.bar = below;
    }
}

void page_up(Listing& l) {
    if (l.view == 0) return;
    const int before = l.view;
    place_view(l, l.view - l.view_rows);
    l.bar += (l.view - before) * l.per_row;
}

void page_down(Listing& l) {
    if (in_view(l, count(l) - 1)) return;
    const int before = l.view;
    place_view(l, l.view + l.view_rows);
    l.bar += (l.view - before) * l.per_row;
    if (l.bar >= count(l)) l.bar -= l.per_row;
}

void go_home(Listing& l) {
    l.bar = 0;
    l.view = 0;
}

void go_end(Listing& l) {
    l.bar = count(l) - 1;
    if (!in_view(l, l.bar)) place_view(l, row_of(l, l.bar));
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
void search(Listing& l, std::uint8_t typed) {
    for (int step = 1; step < count(l); ++step) {
        const int i = (l.bar + step) % count(l);
        const auto first =
            static_cast<std::uint8_t>(l.entries[static_cast<std::size_t>(i)].shown[0]);
        if (upper(first) != upper(typed)) continue;
        l.bar = i;
        if (!in_view(l, i)) place_view(l, row_of(l, i));
        return;
    }
}

int entry_column(const Listing& l, int j) {
    const int spare = l.width - l.per_row * l.entry_width;
    const int gap = spare / (l.per_row + 1);
    const int margin = (spare % (l.per_row + 1)) / 2;
    return l.left + 1 + margin + gap * (j + 1) + l.entry_width * j;
}

void draw(const Listing& l) {
    const std::string blank(static_cast<std::size_t>(l.width), ' ');
    for (int r = 0; r < l.view_rows; ++r) {
        const int screen_row = l.top + 1 + r;
        print_at(screen_row, l.left + 1, l.window_attribute, blank);
        for (int j = 0; j < l.per_row; ++j) {
            const int i = (l.view + r) * l.per_row + j;
            if (i >= count(l)) break;
            std::string text = l.entries[static_cast<std::size_t>(i)].shown;
            text.resize(static_cast<std::size_t>(l.entry_width), ' ');
            print_at(screen_row, entry_column(l, j),
                     i == l.bar ? l.bar_attribute : l.window_attribute, text);
        }
    }
}

// A name as cells no wider than the interior; a cut one ends in "~" (before the "/" of a
// subdirectory) so that it does not pass for a whole name.
std::string shown_name(const Entry& entry, int width) {
    std::string cells = host::utf8_to_cp437(entry.name);
    const auto room = static_cast<std::size_t>(width);
    if (cells.size() <= room) return cells;
    cells.resize(room - (entry.directory ? 2 : 1));
    cells += entry.directory ? "~/" : "~";
    return cells;
}

enum class ListingResult { listed, unreadable, out_of_memory };

// Subdirectories first, in the order the system gives them, up to the capacity; then the
// matching files while there is room. Then all of them in the order of their bytes.
ListingResult read_listing(const std::string& directory, const std::string& pattern, Listing& l) {
    try {
        std::vector<Entry> subdirectories, files;
        subdirectories.reserve(list_capacity);
        const bool read =
            host::list_directory(directory, [&](std::string_view name, host::EntryKind kind) {
                if (kind == host::EntryKind::directory) {
                    subdirectories.push_back(Entry{std::string(name) + "/", {}, true});
                    return subdirectories.size() < list_capacity;
                }
                if (files.size() < list_capacity && host::matches_pattern(pattern, name)) {
                    files.push_back(Entry{std::string(name), {}, false});
                }
                return true;
            });
        if (!read) return ListingResult::unreadable;
        const std::size_t room = list_capacity - subdirectories.size();
        if (files.size() > room) files.resize(room);
        l.entries = std::move(subdirectories);
        l.entries.insert(l.entries.end(), std::make_move_iterator(files.begin()),
                         std::make_move_iterator(files.end()));
    } catch (const std::bad_alloc&) {
        return ListingResult::out_of_memory;
    }
    // std::string compares its bytes as unsigned codes.
    std::sort(l.entries.begin(), l.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    l.entry_width = 0;
    for (Entry& entry : l.entries) {
        entry.shown = shown_name(entry, l.width);
        l.entry_width = std::max(l.entry_width, static_cast<int>(entry.shown.size()));
    }
    l.per_row = std::max(1, (l.width - 2) / (l.entry_width + 2));
    l.view = 0;
    l.bar = 0;
    return ListingResult::listed;
}

void draw_title(int top, int left, int width, std::uint8_t attribute, const std::string& directory,
                const std::string& pattern) {
    // Appended to: g++ 12 at -O3 takes prepending to a temporary for an overlap (-Wrestrict).
    std::string title = " ";
    title += host::utf8_to_cp437(directory);
    if (!directory.ends_with('/')) title += '/';
    title += pattern + " ";
    if (title.size() > static_cast<std::size_t>(width))
        title.resize(static_cast<std::size_t>(width));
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
std::optional<int> choose(Listing& l) {
    for (;;) {
        draw(l);
        const host::Key key = read_picker_key();
        if (key == host::key_enter) return l.bar;
        if (key == host::key_esc) return std::nullopt;
        const auto rule = std::find_if(key_rules.begin(), key_rules.end(),
                                       [key](const KeyRule& r) { return r.key == key; });
        if (rule != key_rules.end()) {
            rule->apply(l);
        } else if (!key.extended && key.code != 0) {
            search(l, key.code);
        }
    }
}

struct Window {
    int top, left, bottom, right, box_type;
    std::uint8_t border_attribute, window_attribute, bar_attribute;
    bool show_path;
    void (*on_open)();
};

// From the first listing to a chosen file or a failure; the caller changes back to `start`.
int walk(const Window& w, const std::string& start, const std::string& pattern, std::string& path) {
    std::string directory = start;
    Listing l{
        w.top,           w.left, w.right - w.left - 1, w.bottom - w.top - 1, w.window_attribute,
        w.bar_attribute, {}};
    for (bool first = true;; first = false) {
        switch (read_listing(directory, pattern, l)) {
            case ListingResult::unreadable:
                return kit_directory_failed;
            case ListingResult::out_of_memory:
                return kit_out_of_memory;
            case ListingResult::listed:
                break;
        }
        // Only "/" can come up empty on a real file system, and only as the first listing:
        // every directory walked into has its parent entry.
        if (l.entries.empty()) {
            return first ? kit_nothing_to_list : kit_directory_failed;
        }
        if (open_window(w.top, w.left, w.bottom, w.right, w.box_type, w.border_attribute,
                        w.window_attribute) == 0) {
            return kit_error;
        }
        if (w.show_path) draw_title(w.top, w.left, l.width, w.border_attribute, directory, pattern);
        draw(l);
        if (w.on_open != nullptr) w.on_open();
        const std::optional<int> chosen = choose(l);
        close_window();
        if (!chosen) return kit_escape;
        const Entry& entry = l.entries[static_cast<std::size_t>(*chosen)];
        if (!entry.directory) {
            path = directory + (directory.ends_with('/') ? "" : "/") + entry.name;
            return kit_ok;
        }
        if (!host::change_directory(entry.name.substr(0, entry.name.size() - 1))) {
            return kit_directory_failed;
        }
        const auto now = host::working_directory();
        if (!now) return kit_directory_failed;
        directory = *now;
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
    const auto start = host::working_directory();
    if (!start) {
        kit_error = kit_start_directory_gone;
        return {};
    }
    std::string path;
    int state = walk(Window{top, left, bottom, right, box_type, border_attribute, window_attribute,
                            bar_attribute, show_path, on_open},
                     *start, upper_pattern, path);
    // Whatever happened, the program goes on in the directory it started in.
    if (!host::change_directory(*start)) {
        state = kit_start_directory_gone;
        path.clear();
    }
    kit_error = state;
    return path;
}

}  // namespace screen
