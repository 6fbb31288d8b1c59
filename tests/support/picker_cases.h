// The picker's key cases, one table for both the listing's own test and the picker on the
// screen: 18 entries, 5 to a row, "../" a0-a3 | a4-a8 | a9 b0-b3 | b4 b5 x.
#pragma once

#include <vector>

#include "host/keys.h"

namespace test {

// The subdirectories of the 18 entries, without "../".
inline const std::vector<const char*> eighteen_subdirectories = {"a0", "a1", "a2", "a3", "a4", "a5",
                                                                 "a6", "a7", "a8", "a9", "b0", "b1",
                                                                 "b2", "b3", "b4", "b5", "x"};

struct PickerKeysCase {
    std::vector<host::Key> keys;
    const char* bar;       // the entry under the bar afterwards
    const char* view_top;  // the first entry in the view afterwards
};

// `key` so many times after `before`.
inline std::vector<host::Key> repeated(host::Key key, int times,
                                       std::vector<host::Key> before = {}) {
    before.insert(before.end(), static_cast<std::size_t>(times), key);
    return before;
}

// Each key's rule on the 18 entries.
inline const std::vector<PickerKeysCase>& picker_key_cases() {
    using namespace host;
    static const std::vector<PickerKeysCase> cases = {
        {{}, "../", "../"},
        {{key_left}, "../", "../"},
        {{key_right}, "a0/", "../"},
        {repeated(key_right, 14), "b3/", "../"},
        {repeated(key_right, 15), "b4/", "a4/"},  // past the view's last entry: view down
        {{key_end}, "x/", "a4/"},
        {{key_end, key_right}, "x/", "a4/"},
        {repeated(key_left, 12), "../", "../"},
        {repeated(key_left, 3, {key_end}), "b3/", "a4/"},
        {repeated(key_left, 6, {key_end}), "b0/", "a4/"},
        {repeated(key_left, 12, {key_end}), "a4/", "a4/"},
        {repeated(key_left, 13, {key_end}), "a3/", "../"},  // left of the view's first: view up
        {{key_end, key_home}, "../", "../"},
        {{key_up}, "../", "../"},
        {{key_down}, "a4/", "../"},
        {{key_down, key_down}, "a9/", "../"},
        {{key_down, key_down, key_down}, "b4/", "a4/"},
        {{key_down, key_down, key_down, key_down}, "b4/", "a4/"},
        {repeated(key_down, 1, repeated(key_right, 14)), "b3/", "a4/"},  // none below: bar stays
        {{key_end, key_up}, "b1/", "a4/"},
        {{key_end, key_up, key_up}, "a6/", "a4/"},
        {{key_end, key_up, key_up, key_up}, "a1/", "../"},  // view up, bar a row back
        {{key_pgup}, "../", "../"},
        {{key_end, key_pgup}, "b1/", "../"},
        {{key_pgdn}, "a4/", "a4/"},
        {{key_pgdn, key_pgdn}, "a4/", "a4/"},
        {repeated(key_pgdn, 1, repeated(key_right, 2)), "a6/", "a4/"},
        {repeated(key_pgdn, 1, repeated(key_right, 13)), "b2/", "a4/"},  // one past the last
        {repeated(key_pgdn, 1, repeated(key_right, 14)), "b3/", "a4/"},  // none below: a row up
        {repeated(key_pgdn, 1, repeated(key_right, 12)), "x/", "a4/"},
        // Keys that do nothing: a plain 'H' is not Up, extended codes are not characters, an
        // extended 0x0D is not Enter.
        {{plain_key('H')}, "../", "../"},
        {{Key{0x0D, true}}, "../", "../"},
        {{key_f1, key_insert, key_delete, Key{'a', true}}, "../", "../"},
    };
    return cases;
}

// The next entry whose first cell is the typed character, on the 18 entries.
inline const std::vector<PickerKeysCase>& picker_search_cases() {
    using namespace host;
    static const std::vector<PickerKeysCase> cases = {
        {{plain_key('.')}, "../", "../"},  // the bar's own entry is not tested
        {{key_right, plain_key('.')}, "../", "../"},
        {{plain_key('b')}, "b0/", "../"},
        {{plain_key('B')}, "b0/", "../"},
        {{plain_key('b'), plain_key('b')}, "b1/", "../"},
        {{plain_key('x')}, "x/", "a4/"},  // out of view: the view is placed at its row
        {{plain_key('x'), plain_key('x')}, "x/", "a4/"},
        {{key_end, plain_key('a')}, "a0/", "../"},  // wraps round to the first entries
        {{key_end, plain_key('b')}, "b0/", "a4/"},
        {{plain_key('z')}, "../", "../"},
        {{plain_key(0x82)}, "../", "../"},
    };
    return cases;
}

}  // namespace test
