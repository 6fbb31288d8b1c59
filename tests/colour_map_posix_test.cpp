// The colour map: PC attributes as SGR sequences, by the terminal's colour mode.
#include "host/terminal/colour_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/terminal_colours.h"
#include "support/terminal_model.h"

namespace {

using host::ColourMode;

// The pen a terminal draws with after these SGR bytes.
test::TermPen pen_after(const std::string& bytes) {
    // One cell is enough, because only the pen is read back and no text is ever drawn.
    test::TerminalModel terminal(1, 1);
    terminal.feed(bytes);
    return terminal.pen();
}

// The rows fix the order of precedence. A known fenedit_colors value wins even over no_color, as
// "truecolor" with "1" shows, while an unknown one such as "lots" is passed over and term decides.
// A null pointer stands for an unset variable, and an empty no_color counts as unset too.
TEST(ColourMap, ModeFromTheEnvironment) {
    struct Case {
        const char *fenedit_colors, *no_color, *colorterm, *term;
        ColourMode mode;
    };
    for (const auto& [fenedit_colors, no_color, colorterm, term, mode] : {
             Case{nullptr, nullptr, "truecolor", "xterm-256color", ColourMode::truecolor},
             Case{nullptr, nullptr, "24bit", "xterm", ColourMode::truecolor},
             Case{nullptr, nullptr, nullptr, "xterm-256color", ColourMode::palette256},
             Case{nullptr, nullptr, "yes", "screen-256color", ColourMode::palette256},
             Case{nullptr, nullptr, nullptr, "xterm", ColourMode::ansi16},
             Case{nullptr, nullptr, nullptr, "linux", ColourMode::ansi16},
             Case{nullptr, nullptr, nullptr, nullptr, ColourMode::ansi16},
             Case{nullptr, "1", "truecolor", "xterm-256color", ColourMode::monochrome},
             Case{nullptr, "", "truecolor", "xterm", ColourMode::truecolor},
             Case{"16", nullptr, "truecolor", "xterm-256color", ColourMode::ansi16},
             Case{"256", nullptr, nullptr, "linux", ColourMode::palette256},
             Case{"truecolor", "1", nullptr, "linux", ColourMode::truecolor},
             Case{"lots", nullptr, nullptr, "xterm-256color", ColourMode::palette256},
         }) {
        // Null strings are shown as "-", since streaming a null char pointer is not allowed.
        EXPECT_EQ(host::colour_mode_from(fenedit_colors, no_color, colorterm, term), mode)
            << (fenedit_colors ? fenedit_colors : "-") << " " << (no_color ? no_color : "-") << " "
            << (colorterm ? colorterm : "-") << " " << (term ? term : "-");
    }
}

TEST(ColourMap, NearestFixedEntriesOf256) {
    for (int colour = 0; colour < 16; ++colour) {
        // The expected indices come from a table in the test support, so a change to the mapping
        // has to be made in both places.
        EXPECT_EQ(host::palette256_index(colour),
                  static_cast<int>(test::nearest256[static_cast<std::size_t>(colour)]))
            << "PC colour " << colour;
    }
}

// The low four bits of an attribute are the foreground, the next three the background and the top
// bit the blink. PC and ANSI number the colours differently: 0x64 is foreground 4 on background 6,
// PC red on brown, and becomes 31 and 43. In monochrome, background 7 gives reverse (7), a bright
// foreground gives bold (1) and the blink stays 5.
TEST(ColourMap, FullSequences) {
    struct Case {
        std::uint8_t attribute;
        ColourMode mode;
        const char* sgr;
    };
    for (const auto& [attribute, mode, sgr] : {
             // 11 numbers in one would be more than mlterm keeps
             Case{0x5E, ColourMode::truecolor, "\x1b[0;38;2;255;255;85m\x1b[48;2;170;0;170m"},
             Case{0x07, ColourMode::truecolor, "\x1b[0;38;2;170;170;170m\x1b[48;2;0;0;0m"},
             Case{0xC7, ColourMode::truecolor, "\x1b[0;38;2;170;170;170m\x1b[48;2;170;0;0;5m"},
             Case{0x71, ColourMode::palette256, "\x1b[0;38;5;19;48;5;248m"},
             Case{0x5E, ColourMode::ansi16, "\x1b[0;93;45m"},
             Case{0x1F, ColourMode::ansi16, "\x1b[0;97;44m"},
             Case{0x64, ColourMode::ansi16, "\x1b[0;31;43m"},
             Case{0x07, ColourMode::ansi16, "\x1b[0;37;40m"},
             Case{0x87, ColourMode::ansi16, "\x1b[0;37;40;5m"},
             Case{0x70, ColourMode::monochrome, "\x1b[0;7m"},
             Case{0x5E, ColourMode::monochrome, "\x1b[0;1m"},
             Case{0x7F, ColourMode::monochrome, "\x1b[0;7;1m"},
             Case{0x07, ColourMode::monochrome, "\x1b[0m"},
             Case{0xCF, ColourMode::monochrome, "\x1b[0;1;5m"},
         }) {
        EXPECT_EQ(host::sgr_for(attribute, mode), sgr) << std::hex << int{attribute};
    }
}

constexpr std::array<ColourMode, 4> all_modes = {ColourMode::truecolor, ColourMode::palette256,
                                                 ColourMode::ansi16, ColourMode::monochrome};

// Here the sequences are judged by their effect and not their spelling: the terminal model reads
// the bytes, and its pen must equal the expected one for all 256 attributes in each mode.
TEST(ColourMap, EveryAttributeDrawsInItsOwnColours) {
    for (const ColourMode mode : all_modes) {
        for (int attribute = 0; attribute < 256; ++attribute) {
            const auto a = static_cast<std::uint8_t>(attribute);
            ASSERT_EQ(pen_after(host::sgr_for(a, mode)), test::expected_pen(a, mode))
                << "attribute " << std::hex << attribute << " mode " << static_cast<int>(mode);
        }
    }
}

// From any colour the terminal draws in, a change lands on exactly the new one's colours.
TEST(ColourMap, ChangesLandOnTheNewColours) {
    for (const ColourMode mode : all_modes) {
        // Blinking attributes (0x87, 0xF0, 0xCE) are among the starting points, so that turning
        // the blink off is tried as well as turning it on.
        for (const int from : {0x00, 0x07, 0x0F, 0x1F, 0x5E, 0x70, 0x71, 0x7F, 0x87, 0xF0, 0xCE}) {
            for (int to = 0; to < 256; ++to) {
                const auto t = static_cast<std::uint8_t>(to);
                const std::string change =
                    host::sgr_change(static_cast<std::uint8_t>(from), t, mode);
                // The old attribute's full sequence is fed first, so that bold, reverse or blink
                // left on by it shows up in the pen if the change fails to undo it.
                ASSERT_EQ(pen_after(host::sgr_for(static_cast<std::uint8_t>(from), mode) + change),
                          test::expected_pen(t, mode))
                    << std::hex << from << " -> " << to << " mode " << static_cast<int>(mode);
                // A change exists to save bytes, so it may never be longer than setting the new
                // attribute from scratch.
                ASSERT_LE(change.size(), host::sgr_for(t, mode).size());
            }
        }
    }
    // Only what differs is sent, and with no leading 0. From 0x70 to 0x5E both colours differ, to
    // 0x7F only the foreground does, and from 0x87 to 0x07 only the blink, which 25 turns off.
    EXPECT_EQ(host::sgr_change(0x70, 0x5E, ColourMode::ansi16), "\x1b[93;45m");
    EXPECT_EQ(host::sgr_change(0x70, 0x7F, ColourMode::ansi16), "\x1b[97m");
    EXPECT_EQ(host::sgr_change(0x87, 0x07, ColourMode::ansi16), "\x1b[25m");
    EXPECT_EQ(host::sgr_change(0x5E, 0x5E, ColourMode::truecolor), "");
    EXPECT_EQ(host::sgr_change(0x70, 0x71, ColourMode::monochrome), "");  // they look the same
}

// The numbers of each SGR sequence in `bytes`, in order.
std::vector<int> numbers_per_sequence(const std::string& bytes) {
    // A sequence has one number more than it has semicolons before its 'm', so "\x1b[0;93;45m"
    // gives 3. Each sequence in the bytes must therefore end in 'm'.
    std::vector<int> counts;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find('m', at);
        counts.push_back(1 +
                         static_cast<int>(std::count(bytes.begin() + static_cast<long>(at),
                                                     bytes.begin() + static_cast<long>(end), ';')));
    }
    return counts;
}

// mlterm drops every number after the 10th of a sequence.
TEST(ColourMap, NoSequenceCarriesMoreThanTenNumbers) {
    // Unlike the test above, this one goes through all 65536 pairs in each mode, because the
    // longest change depends on both ends.
    for (const ColourMode mode : all_modes) {
        for (int from = 0; from < 256; ++from) {
            const auto f = static_cast<std::uint8_t>(from);
            for (const int count : numbers_per_sequence(host::sgr_for(f, mode))) {
                ASSERT_LE(count, 10) << std::hex << from << " mode " << static_cast<int>(mode);
            }
            for (int to = 0; to < 256; ++to) {
                const auto t = static_cast<std::uint8_t>(to);
                const std::string change = host::sgr_change(f, t, mode);
                for (const int count : numbers_per_sequence(change)) {
                    ASSERT_LE(count, 10) << std::hex << from << " -> " << to;
                }
                // The size is worked out by a separate function, which must agree with the length
                // of the string for the same pair.
                ASSERT_EQ(change.size(), host::sgr_change_size(f, t, mode));
            }
        }
    }
    // Both colours alone fit in one; with the blink they do not.
    EXPECT_EQ(host::sgr_change(0x07, 0x5E, ColourMode::truecolor),
              "\x1b[38;2;255;255;85;48;2;170;0;170m");
    // Two truecolor colours take 5 numbers each, 10 in all, so the blink would be the 11th and
    // goes into a sequence of its own.
    EXPECT_EQ(host::sgr_change(0x07, 0xDE, ColourMode::truecolor),
              "\x1b[38;2;255;255;85;48;2;170;0;170m\x1b[5m");
}

// Without colour the screens' three shared colours still differ: window, text, bar.
TEST(ColourMap, MonochromeKeepsTheBarVisible) {
    // The three pens come out as reverse for 0x71, bold for 0x5E and plain for 0x07. A new
    // monochrome rule has to keep all three apart.
    const auto window = pen_after(host::sgr_for(0x71, ColourMode::monochrome));
    const auto bar = pen_after(host::sgr_for(0x5E, ColourMode::monochrome));
    const auto title = pen_after(host::sgr_for(0x07, ColourMode::monochrome));
    EXPECT_NE(bar, window);
    EXPECT_NE(bar, title);
    EXPECT_NE(window, title);
}

}  // namespace
