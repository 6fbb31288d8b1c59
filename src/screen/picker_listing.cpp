// The picker's listing: the names kept, their columns, and the bar's and the view's moves.
#include "screen/picker_listing.h"

#include <algorithm>
#include <array>

#include "host/cp437.h"
#include "host/directory.h"

namespace screen {
namespace {

// Chooses which names the picker lists, sets them in columns and moves a bar and a scrolling view
// over them. Names go through the two heaps of PickerNames; entries() merges the survivors, and
// lay_out() takes them and derives the cells, the column count and a fresh bar and view. After
// that the key moves and scroll_view() change only `bar`, an entry index, and `view`, a row index.
// `width` and `view_rows` are read but not set here, so `width` must be set before lay_out().
int count(const PickerListing& listing) {
    return static_cast<int>(listing.entries.size());
}

int row_count(const PickerListing& listing) {
    return (count(listing) + listing.per_row - 1) / listing.per_row;
}

int row_of(const PickerListing& listing, int entry) {
    return entry / listing.per_row;
}

bool in_view(const PickerListing& listing, int entry) {
    return row_of(listing, entry) >= listing.view &&
           row_of(listing, entry) < listing.view + listing.view_rows;
}

// The view starts at `row`, but never so late that its last row is empty, nor before row 0.
void place_view(PickerListing& listing, int row) {
    // A list shorter than the view gives a negative limit (3 rows in a view of 10: -7); std::clamp
    // needs an upper bound not below the lower, so it is raised to 0.
    listing.view = std::clamp(row, 0, std::max(0, row_count(listing) - listing.view_rows));
}

int view_last_entry(const PickerListing& listing) {
    return std::min(count(listing), (listing.view + listing.view_rows) * listing.per_row) - 1;
}

void move_left(PickerListing& listing) {
    if (listing.bar == 0) return;
    // At the view's first entry the row above must scroll in; `bar` is above 0 here, so `view` is
    // too.
    if (listing.bar == listing.view * listing.per_row) --listing.view;
    --listing.bar;
}

void move_right(PickerListing& listing) {
    if (listing.bar == count(listing) - 1) return;
    if (listing.bar == view_last_entry(listing)) ++listing.view;
    ++listing.bar;
}

void move_up(PickerListing& listing) {
    // The test against 0 has to come first: division truncates toward zero, so entry -2 of 5 per
    // row would count as row 0 and seem in view.
    if (listing.bar - listing.per_row >= 0 && in_view(listing, listing.bar - listing.per_row)) {
        listing.bar -= listing.per_row;
    } else if (listing.view > 0) {
        --listing.view;
        listing.bar -= listing.per_row;
    }
}

void move_down(PickerListing& listing) {
    const int below = listing.bar + listing.per_row;
    if (below < count(listing) && in_view(listing, below)) {
        listing.bar = below;
    } else if (!in_view(listing, count(listing) - 1)) {
        ++listing.view;
        // The view can scroll while the bar stays. With 7 entries, 3 per row, 2 rows in view and
        // the bar on 4, entry 7 does not exist: the view moves to row 1 and the bar remains on 4,
        // now in its top row.
        if (below < count(listing)) listing.bar = below;
    }
}

void page_up(PickerListing& listing) {
    scroll_view(listing, -listing.view_rows);
}

void page_down(PickerListing& listing) {
    scroll_view(listing, listing.view_rows);
}

void go_home(PickerListing& listing) {
    listing.bar = 0;
    listing.view = 0;
}

void go_end(PickerListing& listing) {
    listing.bar = count(listing) - 1;
    // place_view() pulls the start back, so the last row lands at the foot of the view, not at its
    // top.
    if (!in_view(listing, listing.bar)) place_view(listing, row_of(listing, listing.bar));
}

struct KeyRule {
    host::Key key;
    void (*apply)(PickerListing&);
};

// Searched before the typed character is considered; a further key also needs the array's size
// raised.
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

// The next entry after the bar, wrapping round, whose first cell is the typed character.
void search(PickerListing& listing, std::uint8_t typed) {
    // Starts one past the bar and stops before coming back to it, so a sole match under the bar
    // leaves everything in place.
    for (int step = 1; step < count(listing); ++step) {
        const int i = (listing.bar + step) % count(listing);
        const auto first =
            static_cast<std::uint8_t>(listing.entries[static_cast<std::size_t>(i)].shown[0]);
        if (upper_case(first) != upper_case(typed)) continue;
        listing.bar = i;
        if (!in_view(listing, i)) place_view(listing, row_of(listing, i));
        return;
    }
}

// A name as cells no wider than the interior; a cut one ends in "~" (before the separator of a
// subdirectory) so that it does not pass for a whole name.
std::string shown_name(const PickerEntry& entry, int width) {
    std::string cells = host::utf8_to_cp437(entry.name);
    const auto room = static_cast<std::size_t>(width);
    if (cells.size() <= room) return cells;
    // The separator is the name's last cell and is cut off too, hence two cells: at width 8
    // "LONGFOLDER/" becomes "LONGFO~/". The subtraction is unsigned, so the width must be at least
    // 2 for a subdirectory and 1 for a file.
    cells.resize(room - (entry.directory ? 2 : 1));
    cells += '~';
    if (entry.directory) cells += host::path_separator;
    return cells;
}

}  // namespace

// The front is the greatest name kept, read only once the heap is full; a name equal to it is
// refused.
bool PickerNames::SmallestNames::wants(std::string_view name) const {
    return heap_.size() < picker_capacity || name < heap_.front();
}

void PickerNames::SmallestNames::offer(std::string_view name) {
    if (heap_.size() < picker_capacity) {
        heap_.emplace_back(name);
        std::push_heap(heap_.begin(), heap_.end());
    } else if (wants(name)) {
        // pop_heap moves the greatest name to the back, where the new one overwrites it; push_heap
        // then restores the heap order.
        std::pop_heap(heap_.begin(), heap_.end());
        heap_.back() = name;
        std::push_heap(heap_.begin(), heap_.end());
    }
}

// In ascending order; std::string compares its bytes as unsigned codes.
std::vector<std::string> PickerNames::SmallestNames::sorted() {
    std::sort_heap(heap_.begin(), heap_.end());
    return std::move(heap_);
}

PickerNames::PickerNames() = default;

// The separator is added before the comparison because it counts in the order: with "/", "A-B/"
// sorts before "A/", though "A" sorts before "A-B".
void PickerNames::offer_subdirectory(std::string_view name) {
    with_separator_.assign(name);
    with_separator_ += host::path_separator;
    subdirectories_.offer(with_separator_);
}

// As files are offered the answer can turn from true to false but not back, since the greatest
// name kept only gets smaller.
bool PickerNames::wants_file(std::string_view name) const {
    return files_.wants(name);
}

void PickerNames::offer_file(std::string_view name) {
    files_.offer(name);
}

std::vector<PickerEntry> PickerNames::entries() {
    std::vector<PickerEntry> entries;
    for (std::string& name : subdirectories_.sorted()) {
        entries.push_back(PickerEntry{std::move(name), {}, true});
    }
    for (std::string& name : files_.sorted()) {
        // Files come in ascending order, so the greatest are dropped: after 498 subdirectories
        // only the two least files get in.
        if (entries.size() == picker_capacity) break;
        entries.push_back(PickerEntry{std::move(name), {}, false});
    }
    std::sort(entries.begin(), entries.end(),
              [](const PickerEntry& a, const PickerEntry& b) { return a.name < b.name; });
    return entries;
}

void lay_out(PickerListing& listing, std::vector<PickerEntry> entries) {
    listing.entries = std::move(entries);
    listing.entry_width = 0;
    for (PickerEntry& entry : listing.entries) {
        entry.shown = shown_name(entry, listing.width);
        listing.entry_width = std::max(listing.entry_width, static_cast<int>(entry.shown.size()));
    }
    // Leaves at least 2 blank columns beside and between entries when one or more fit: width 32
    // and entries of 9 give 30 / 11 = 2. An entry too wide for that still gets one column.
    listing.per_row = std::max(1, (listing.width - 2) / (listing.entry_width + 2));
    listing.view = 0;
    listing.bar = 0;
}

void apply_picker_key(PickerListing& listing, host::Key key) {
    const auto rule = std::find_if(key_rules.begin(), key_rules.end(),
                                   [key](const KeyRule& r) { return r.key == key; });
    if (rule != key_rules.end()) {
        rule->apply(listing);
    } else if (!key.extended && key.code != 0) {
        search(listing, key.code);
    }
}

void scroll_view(PickerListing& listing, int rows) {
    const int before = listing.view;
    place_view(listing, listing.view + rows);
    // Moves by the rows really scrolled, so the bar keeps its place in the view, and stays put
    // when the view is already at its end.
    listing.bar += (listing.view - before) * listing.per_row;
    // Down into a last row that is not full: the entry above the bar's place.
    if (listing.bar >= count(listing)) listing.bar -= listing.per_row;
}

std::optional<int> entry_in_view(const PickerListing& listing, int view_row, int column) {
    // Without the column test, a column past the row's end would name an entry of the next row.
    if (view_row < 0 || view_row >= listing.view_rows || column < 0 || column >= listing.per_row) {
        return std::nullopt;
    }
    const int i = (listing.view + view_row) * listing.per_row + column;
    if (i >= count(listing)) return std::nullopt;
    return i;
}

// Shares the spare columns among per_row + 1 gaps and puts half the remainder at the left. Width
// 32 with two entries of 9 leaves 14: gaps of 4, margin 1, so the columns start at 5 and 18.
int entry_offset(const PickerListing& listing, int column) {
    const int spare = listing.width - listing.per_row * listing.entry_width;
    const int gap = spare / (listing.per_row + 1);
    const int margin = (spare % (listing.per_row + 1)) / 2;
    return margin + gap * (column + 1) + listing.entry_width * column;
}

std::optional<int> entry_at(const PickerListing& listing, int view_row, int offset) {
    for (int column = 0; column < listing.per_row; ++column) {
        const int start = entry_offset(listing, column);
        // The full column width counts, even beyond a shorter name; an offset in a gap or margin
        // finds nothing.
        if (offset >= start && offset < start + listing.entry_width) {
            return entry_in_view(listing, view_row, column);
        }
    }
    return std::nullopt;
}

// Changes ASCII letters only; codes from 0x80 up pass unchanged, so search() matches them exactly.
std::uint8_t upper_case(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace screen
