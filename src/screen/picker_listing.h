// The file picker's listing and its navigation: which names it keeps, how its entries stand in
// columns, and where the bar and the view go on each key. No file system and no screen here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"

namespace screen {

// The most entries a listing holds, subdirectories and files together.
constexpr std::size_t picker_capacity = 500;

struct PickerEntry {
    std::string name;   // the stored bytes, with the path separator after a subdirectory
    std::string shown;  // the cells drawn: CP437, cut to the interior's width
    bool directory;
};

// The least names offered, subdirectories apart from files, so that a folder of any size keeps
// the same ones in whatever order the system lists it.
class PickerNames {
  public:
    PickerNames();
    // A subdirectory's name, without its separator.
    void offer_subdirectory(std::string_view name);
    // Whether a file of this name would be kept: a cheap test before the costlier ones.
    bool wants_file(std::string_view name) const;
    void offer_file(std::string_view name);
    // The subdirectories, up to the capacity, then the files while there is room; sorted by
    // their bytes as unsigned codes.
    std::vector<PickerEntry> entries();

  private:
    // The smallest names offered, as many as the listing holds.
    class SmallestNames {
      public:
        bool wants(std::string_view name) const;
        void offer(std::string_view name);
        std::vector<std::string> sorted();

      private:
        // The greatest on top. It grows as names come, to the capacity at most, so that a
        // small folder, the usual one, takes no more memory than its names.
        std::vector<std::string> heap_;
    };
    SmallestNames subdirectories_, files_;
    std::string with_separator_;
};

// One listing in a window's interior: the entries, their columns, the view and the bar.
struct PickerListing {
    int width = 0;      // the interior's columns
    int view_rows = 0;  // the interior's rows
    std::vector<PickerEntry> entries;
    int entry_width = 0;  // the widest entry's cells
    int per_row = 1;
    int view = 0;  // the list row the view starts with
    int bar = 0;
};

// Takes `entries` into the listing: their cells, cut to the width; the columns; the bar and the
// view on the first entry.
void lay_out(PickerListing& listing, std::vector<PickerEntry> entries);

// What a key other than Enter and Esc does: an arrow, page or Home/End key moves the bar (and
// the view with it), a plain character goes to the next entry that begins with it.
void apply_picker_key(PickerListing& listing, host::Key key);

// The view `rows` rows further down (up when negative), as far as it goes; the bar moves with
// it, staying on an entry.
void scroll_view(PickerListing& listing, int rows);

// The entry shown in row `view_row` of the view at column `column` (0 to per_row - 1), if any.
std::optional<int> entry_in_view(const PickerListing& listing, int view_row, int column);

// Where column `column`'s entries start, counted from the interior's left.
int entry_offset(const PickerListing& listing, int column);

// The entry whose cells cover `offset` (from the interior's left) in row `view_row` of the view.
std::optional<int> entry_at(const PickerListing& listing, int view_row, int offset);

std::uint8_t upper_case(std::uint8_t c);

}  // namespace screen
