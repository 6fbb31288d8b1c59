// The picker's listing on its own: the names kept, the columns, and the bar's and the view's
// moves, with no file system and no screen.
#include "screen/picker_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/host_paths.h"
#include "support/picker_cases.h"

namespace {

using host::Key;
using host::key_down;
using host::key_end;
using host::key_home;
using host::key_left;
using host::key_pgdn;
using host::key_pgup;
using host::key_right;
using host::key_up;
using host::plain_key;

// A listing of the picker's interior as main opens it (30 columns, 3 rows); a name ending in
// "/" is a subdirectory, listed with the system's separator.
screen::PickerListing listing_of(const std::vector<std::string>& names) {
    std::vector<screen::PickerEntry> entries;
    for (const std::string& name : names) {
        // The slash is looked for in the name as the test wrote it, before host_path gives it the
        // system's separator. The middle field stays empty here; the shown cells are there once
        // lay_out has run.
        entries.push_back({test::host_path(name), {}, name.ends_with('/')});
    }
    screen::PickerListing listing;
    // The width and the row count are set before lay_out, which fits the columns and cuts the
    // names to that interior.
    listing.width = 30;
    listing.view_rows = 3;
    screen::lay_out(listing, std::move(entries));
    return listing;
}

std::string at_bar(const screen::PickerListing& listing) {
    // The bar is an index into the entries. Using at() turns a bar outside the list into an
    // exception, and so into a failed test.
    return listing.entries.at(static_cast<std::size_t>(listing.bar)).name;
}

std::string view_top(const screen::PickerListing& listing) {
    // The view is counted in rows, so its first entry is view * per_row: with 5 to a row, view 1
    // starts at entry 5.
    return listing.entries.at(static_cast<std::size_t>(listing.view * listing.per_row)).name;
}

// The format has to take exactly one int. With zero-padded formats such as d%03d, byte order and
// number order agree up to 999, which the capacity tests rely on.
std::vector<std::string> numbered(const char* format, int first, int count) {
    std::vector<std::string> names;
    for (int i = first; i < first + count; ++i) {
        char name[24];
        // The buffer size bounds the write: a longer result would be cut to 23 characters.
        std::snprintf(name, sizeof name, format, i);
        names.emplace_back(name);
    }
    return names;
}

TEST(PickerListingLayout, EntriesPerRowAndWhereEachColumnStarts) {
    struct Case {
        std::vector<std::string> names;
        int entry_width, per_row;
        std::vector<int> offsets;
    };
    // Five entries of 3 cells with gaps of 2 take 23 of the 30 cells, and half of the 7 left over,
    // rounded down, is the first offset, 3. Two of 9 cells get a gap of 4 and margins of 4. At 13
    // cells one column is left, centred at 8. The columns follow from the widest name and not from
    // the number of entries, so "../" alone still has five.
    for (const auto& [names, entry_width, per_row, offsets] : {
             Case{{"../", "a/", "b/", "c/", "d/", "e/"}, 3, 5, {3, 8, 13, 18, 23}},
             Case{{"../", "A.SAV", "B.SAV", "C.SAV", "D.SAV"}, 5, 4, {2, 9, 16, 23}},
             Case{{"../", "ABCDE.SAV", "FGHIJ.SAV"}, 9, 2, {4, 17}},
             Case{{"../", "ABCDEFGH.SAV", "IJKLMNOP.SAV"}, 12, 2, {2, 16}},
             Case{{"../", "ABCDEFGHIJKL/", "A.SAV"}, 13, 1, {8}},
             Case{{"../"}, 3, 5, {3, 8, 13, 18, 23}},
             // 9 cells from 14 bytes: the width counts cells.
             Case{{"../", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.SAV"}, 9, 2, {4, 17}},
             Case{{"../", std::string(40, 'F')}, 30, 1, {0}},
         }) {
        const screen::PickerListing listing = listing_of(names);
        SCOPED_TRACE(names.back());
        EXPECT_EQ(listing.entry_width, entry_width);
        EXPECT_EQ(listing.per_row, per_row);
        for (int j = 0; j < per_row; ++j) {
            EXPECT_EQ(screen::entry_offset(listing, j), offsets.at(static_cast<std::size_t>(j)));
        }
        EXPECT_EQ(listing.bar, 0);
        EXPECT_EQ(listing.view, 0);
    }
}

TEST(PickerListingLayout, NamesAsCellsCutToTheInterior) {
    struct Case {
        std::string name, shown;
    };
    // Shown names take at most 30 cells. 31 letters become 29 and a "~"; a long subdirectory keeps
    // 28, the "~" and its separator, so it still reads as a subdirectory. Control characters and
    // bytes that are not valid UTF-8 each show as "?".
    for (const auto& [name, shown] : {
             Case{"\xc3\xa9t\xc3\xa9.SAV", "\x82t\x82.SAV"},
             Case{"\xff\xfe.SAV", "??.SAV"},
             Case{"\x01\x1b\x7f.SAV", "???.SAV"},
             Case{std::string(30, 'F'), std::string(30, 'F')},
             Case{std::string(31, 'F'), std::string(29, 'F') + "~"},
             Case{std::string(29, 'D') + "/", std::string(29, 'D') + "/"},
             Case{std::string(35, 'D') + "/", std::string(28, 'D') + "~/"},
         }) {
        const screen::PickerListing listing = listing_of({name});
        EXPECT_EQ(listing.entries.at(0).shown, test::host_path(shown)) << name;
        // Cutting and converting may touch the shown text alone: the name is what still identifies
        // the file on disk.
        EXPECT_EQ(listing.entries.at(0).name, test::host_path(name)) << "the bytes are kept";
    }
}

// The 18 entries of the shared key cases.
screen::PickerListing eighteen() {
    // At 5 to a row the 18 entries fill rows of 5, 5, 5 and 3. The view holds three rows, so it
    // can scroll by exactly one, and the short last row gives the cases their edge.
    std::vector<std::string> names = {"../"};
    for (const char* name : test::eighteen_subdirectories) names.push_back(std::string(name) + "/");
    return listing_of(names);
}

void expect_after_keys(screen::PickerListing listing,
                       const std::vector<test::PickerKeysCase>& cases) {
    // Each case starts from this copy, so the keys of one case do not affect the next. Within a
    // case the keys add up, and only the final bar and view are checked.
    const screen::PickerListing start = listing;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        listing = start;
        for (Key key : cases[k].keys) screen::apply_picker_key(listing, key);
        EXPECT_EQ(at_bar(listing), test::host_path(cases[k].bar)) << "case " << k;
        EXPECT_EQ(view_top(listing), test::host_path(cases[k].view_top)) << "case " << k;
    }
}

TEST(PickerListingKeys, EachKeysRule) {
    expect_after_keys(eighteen(), test::picker_key_cases());
    expect_after_keys(eighteen(), {{{plain_key(0)}, "../", "../"}});  // no character
}

TEST(PickerListingKeys, ListingsThatFitTheView) {
    // One entry: nothing moves. Three full rows: nothing scrolls.
    expect_after_keys(listing_of({"../"}),
                      {
                          {{key_right, key_down, key_pgdn, key_end}, "../", "../"},
                          {{key_left, key_up, key_pgup, key_home}, "../", "../"},
                          {{plain_key('.')}, "../", "../"},
                      });
    // These 15 entries make three full rows: "../" to a3, a4 to a8, and a9 to b3. Three Downs from
    // the top therefore stop at a9, Up from b3 lands on a8, and Page Up has nothing to scroll and
    // leaves the bar on b3.
    std::vector<std::string> fifteen = {"../"};
    for (const std::string& name : numbered("a%d/", 0, 10)) fifteen.push_back(name);
    for (const std::string& name : numbered("b%d/", 0, 4)) fifteen.push_back(name);
    expect_after_keys(listing_of(fifteen), {
                                               {{key_end, key_down}, "b3/", "../"},
                                               {{key_end, key_pgdn}, "b3/", "../"},
                                               {{key_down, key_down, key_down}, "a9/", "../"},
                                               {{key_end, key_pgup}, "b3/", "../"},
                                               {{key_end, key_up}, "a8/", "../"},
                                           });
}

TEST(PickerListingKeys, SearchByFirstCell) {
    expect_after_keys(eighteen(), test::picker_search_cases());
    // The shown cell is matched, not the name's first byte; CP437 letters keep their case.
    expect_after_keys(listing_of({"apple.SAV", "\xc3\xa9t\xc3\xa9.SAV", "\xc3\x89T\xc3\x89.SAV"}),
                      {
                          {{plain_key(0x82)}, "\xc3\xa9t\xc3\xa9.SAV", "apple.SAV"},
                          {{plain_key(0x90)}, "\xc3\x89T\xc3\x89.SAV", "apple.SAV"},
                          {{plain_key(0xC3)}, "apple.SAV", "apple.SAV"},
                          {{plain_key('A'), plain_key('a')}, "apple.SAV", "apple.SAV"},
                      });
}

TEST(PickerListingView, ScrollingCarriesTheBarAlong) {
    struct Case {
        std::vector<Key> before;
        int rows;
        const char* bar;
        const char* view_top;
    };
    // Scrolling one row moves the bar by 5 entries. After 12 Rights it goes from 12 to 17, the
    // last entry; from 13 it would reach 18, which does not exist, so it stays at 13 while the
    // view still moves. The last binding is called top because view_top would hide the function
    // used below.
    for (const auto& [before, rows, bar, top] : {
             Case{{}, 1, "a4/", "a4/"},
             Case{{}, 10, "a4/", "a4/"},  // as far as the last row
             Case{{}, -1, "../", "../"},
             Case{{key_end}, -1, "b1/", "../"},
             Case{{key_end}, -5, "b1/", "../"},
             Case{test::repeated(key_right, 12), 1, "x/", "a4/"},
             // a row below b2 is one past the last entry: a row up again
             Case{test::repeated(key_right, 13), 1, "b2/", "a4/"},
             Case{test::repeated(key_right, 14), 1, "b3/", "a4/"},  // no entry below: a row up
             Case{{key_right, key_right}, 0, "a1/", "../"},
         }) {
        screen::PickerListing listing = eighteen();
        for (Key key : before) screen::apply_picker_key(listing, key);
        screen::scroll_view(listing, rows);
        EXPECT_EQ(at_bar(listing), test::host_path(bar)) << rows;
        EXPECT_EQ(view_top(listing), test::host_path(top)) << rows;
    }
}

TEST(PickerListingView, TheEntryAtACellOfTheView) {
    screen::PickerListing listing = eighteen();  // columns at 3, 8, 13, 18, 23, 3 cells each
    struct Case {
        int view_row, offset;
        std::optional<int> entry;
    };
    // An entry owns just its own cells: offsets 3 to 5 are entry 0, 6 falls in the gap, and 8
    // starts entry 1. View row 2 with offset 25 is the last cell of the fifth column, so entry 2 *
    // 5 + 4 = 14.
    for (const auto& [view_row, offset, entry] : {
             Case{0, 3, 0},
             Case{0, 5, 0},
             Case{0, 6, std::nullopt},
             Case{0, 2, std::nullopt},
             Case{0, 8, 1},
             Case{2, 25, 14},
             Case{0, 26, std::nullopt},
             Case{-1, 3, std::nullopt},
             Case{3, 3, std::nullopt},
         }) {
        EXPECT_EQ(screen::entry_at(listing, view_row, offset), entry) << view_row << " " << offset;
    }
    // With the view one row down, view row 0 starts at entry 5, and view row 2 is the last row of
    // the list, where column 2 is entry 3 * 5 + 2 = 17 and column 3 would be 18.
    screen::scroll_view(listing, 1);
    EXPECT_EQ(screen::entry_at(listing, 0, 3), 5);
    EXPECT_EQ(screen::entry_at(listing, 2, 13), 17);
    EXPECT_EQ(screen::entry_at(listing, 2, 18), std::nullopt) << "past the last entry";
    // entry_in_view takes a column number where entry_at takes a cell offset. Without a check on
    // the column, row 0 and column 5 would run on into the next row and give entry 10.
    EXPECT_EQ(screen::entry_in_view(listing, 2, 3), std::nullopt);
    EXPECT_EQ(screen::entry_in_view(listing, 0, 5), std::nullopt) << "no sixth column";
}

// What a folder offers, in the order the system lists it: the same entries come out.
std::vector<std::string> kept(const std::vector<std::pair<std::string, bool>>& offered) {
    screen::PickerNames names;
    for (const auto& [name, directory] : offered) {
        if (directory) {
            // Subdirectories are offered without asking, since they can take the place of files
            // already kept; a file is offered after wants_file has agreed to it.
            names.offer_subdirectory(name);
        } else if (names.wants_file(name)) {
            names.offer_file(name);
        }
    }
    std::vector<std::string> entries;
    for (const screen::PickerEntry& entry : names.entries()) {
        // Names are offered without a separator and come out with one if they are subdirectories,
        // so the flag and the ending have to agree.
        EXPECT_EQ(entry.directory, entry.name.ends_with(host::path_separator)) << entry.name;
        entries.push_back(entry.name);
    }
    return entries;
}

TEST(PickerListingNames, SortedByUnsignedBytesSubdirectoriesAmongFiles) {
    // The expected order is that of the first bytes: "." 0x2E, "0" 0x30, "B" 0x42, "Z" 0x5A, "_"
    // 0x5F, "b" 0x62, "m" 0x6D, then 0xC3. Compared as signed characters, 0xC3 would be negative
    // and come first.
    EXPECT_EQ(
        kept({{"b.SAV", false},
              {"Z", true},
              {"\xc3\xa9.SAV", false},
              {"..", true},
              {"B.SAV", false},
              {"m", true},
              {"_x.SAV", false},
              {"0.SAV", false}}),
        test::host_paths({"../", "0.SAV", "B.SAV", "Z/", "_x.SAV", "b.SAV", "m/", "\xc3\xa9.SAV"}));
    // No "../" is made up for a folder that offers nothing; it is listed when it is offered.
    EXPECT_TRUE(kept({}).empty());
}

TEST(PickerListingNames, FiveHundredAtMostTheSameInAnyOrder) {
    struct Folder {
        int subdirectories, files;
        // This count includes "../", so 20 subdirectories give 21, and 600 are cut to the capacity
        // of 500.
        std::size_t kept_subdirectories;
        const char* first_file;
        const char* last;
    };
    for (const auto& [subdirectories, files, kept_subdirectories, first_file, last] : {
             Folder{20, 1000, 21, "f000.SAV", "f478.SAV"},  // ../ and 20 leave room for 479
             Folder{600, 10, 500, nullptr, "d498/"},        // no room for any file
             Folder{498, 10, 499, "f000.SAV", "f000.SAV"},  // room for one
             Folder{10, 5, 11, "f000.SAV", "f004.SAV"},     // room for all
         }) {
        std::vector<std::pair<std::string, bool>> ascending = {{"..", true}};
        for (const std::string& name : numbered("d%03d", 0, subdirectories)) {
            ascending.emplace_back(name, true);
        }
        for (const std::string& name : numbered("f%03d.SAV", 0, files)) {
            ascending.emplace_back(name, false);
        }
        auto descending = ascending;
        std::reverse(descending.begin(), descending.end());
        auto shuffled = ascending;
        // The seed is fixed for each case, so a failing order comes up again on the next run with
        // the same library.
        std::shuffle(shuffled.begin(), shuffled.end(),
                     std::mt19937(static_cast<std::mt19937::result_type>(subdirectories)));
        // Files and subdirectories found interleaved: the subdirectories still come first.
        std::vector<std::pair<std::string, bool>> interleaved = {{"..", true}};
        const auto d_names = numbered("d%03d", 0, subdirectories);
        const auto f_names = numbered("f%03d.SAV", 0, files);
        // At each step the file is offered before the subdirectory, so files already kept have to
        // give way. The loop runs to the longer list and skips the one that has ended.
        for (std::size_t i = 0; i < std::max(d_names.size(), f_names.size()); ++i) {
            if (i < f_names.size()) interleaved.emplace_back(f_names[i], false);
            if (i < d_names.size()) interleaved.emplace_back(d_names[i], true);
        }
        // The ascending result is checked against the table first; the other three orders are then
        // compared with it.
        const std::vector<std::string> expected = kept(ascending);
        EXPECT_LE(expected.size(), screen::picker_capacity);
        EXPECT_EQ(expected.at(0), test::host_path("../"));
        EXPECT_EQ(expected.back(), test::host_path(last)) << subdirectories;
        const auto first_file_at =
            std::find_if(expected.begin(), expected.end(),
                         [](const std::string& n) { return !n.ends_with(host::path_separator); });
        // The d names sort before the f names, so the position of the first file is also the
        // number of subdirectories kept.
        EXPECT_EQ(static_cast<std::size_t>(first_file_at - expected.begin()), kept_subdirectories);
        // With no file kept the search returns end(), which must not be dereferenced.
        if (first_file != nullptr) {
            EXPECT_EQ(*first_file_at, first_file);
        }
        EXPECT_EQ(kept(descending), expected) << subdirectories;
        EXPECT_EQ(kept(shuffled), expected) << subdirectories;
        EXPECT_EQ(kept(interleaved), expected) << subdirectories;
    }
}

TEST(PickerListingNames, AFullListingWantsOnlyLesserFiles) {
    screen::PickerNames names;
    // f100 to f599 are exactly 500 names, so the listing is full and a further file has to
    // displace the greatest one kept.
    for (const std::string& name : numbered("f%03d.SAV", 100, 500)) names.offer_file(name);
    EXPECT_FALSE(names.wants_file("f600.SAV"));
    EXPECT_FALSE(names.wants_file("f599.SAV")) << "the greatest kept is not wanted twice";
    EXPECT_TRUE(names.wants_file("f099.SAV"));
    names.offer_file("f099.SAV");
    names.offer_file("f700.SAV");  // offered without asking: still not kept
    const auto entries = names.entries();
    // The assertion ends the test on a wrong size, before front() and back() could be called on an
    // empty list.
    ASSERT_EQ(entries.size(), 500u);
    EXPECT_EQ(entries.front().name, "f099.SAV");
    // f099 has pushed out f599, so the greatest name left is f598.
    EXPECT_EQ(entries.back().name, "f598.SAV");
}

}  // namespace
