// The capture parser and the colour mapping back to PC attributes, on captures written here.
#include "e2e/terminal_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace e2e {
namespace {

TEST(ParseCapture, ColoursOfEachFormReadBackAsPcAttributes) {
    struct Case {
        const char* capture;  // one cell, "X", after the escape text
        std::optional<std::uint8_t> attribute;
    };
    for (auto [capture, attribute] : {
             Case{"\x1b[38;2;255;255;85m\x1b[48;2;0;0;170mX", 0x1E},
             Case{"\x1b[38:2::255:85:85;48:2:0:170:0mX", 0x2C},  // colon forms
             Case{"\x1b[38;5;231;48;5;19mX", 0x1F},              // cube white on a cube blue
             Case{"\x1b[38;5;240;48;5;248mX", 0x78},             // grey ramp: dark on light grey
             Case{"\x1b[30;47mX", 0x70}, Case{"\x1b[33;41mX", 0x46},  // ANSI yellow is PC brown
             Case{"\x1b[94;40mX", 0x09},                              // bright blue
             Case{"\x1b[36;44;5mX", 0x93},                            // blink is bit 7
             Case{"\x1b[7;31;42mX", 0x42},                            // reverse swaps the colours
             Case{"\x1b[31;42;7;27mX", 0x24},                         // and 27 ends it
             Case{"\x1b[31;44;0mX", std::nullopt},  // default colours have no attribute
             Case{"\x1b[31;49mX", std::nullopt},
             Case{"\x1b[38;2;1;2;3;40mX", std::nullopt},  // not a palette colour
             Case{"\x1b[37;104mX", std::nullopt},         // a bright background
         }) {
        const test::TerminalModel screen = test::parse_capture(capture, 1, 4);
        EXPECT_EQ(screen.at(0, 0).glyph, "X") << capture;
        EXPECT_EQ(pc_attribute(screen.at(0, 0)), attribute) << capture;
    }
}

TEST(ParseCapture, StateCarriesAcrossLinesAndShortLinesArePadded) {
    const test::TerminalModel screen = test::parse_capture("\x1b[1;33;44mab\ncd\x1b[0m\n", 3, 5);
    ASSERT_EQ(screen.cells().size(), 15u);
    EXPECT_EQ(screen.text(), "ab   \ncd   \n     \n");
    EXPECT_EQ(pc_attribute(screen.at(1, 1)), 0x16);
    EXPECT_TRUE(screen.at(1, 1).pen.bold);
    EXPECT_EQ(pc_attribute(screen.at(1, 2)), std::nullopt);  // never written
    EXPECT_EQ(pc_attribute(screen.at(2, 0)), std::nullopt);
}

TEST(ParseCapture, GlyphsAreCp437Characters) {
    const test::TerminalModel screen = test::parse_capture("┌─☺·⌂é█ ", 1, 8);
    const std::uint8_t codes[] = {0xDA, 0xC4, 0x01, 0xFA, 0x7F, 0x82, 0xDB, 0x20};
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(cp437_code(screen.at(0, column)), codes[column]) << column;
    }
}

TEST(ParseCapture, OtherEscapesAreSkippedAndWideGlyphsTakeTwoCells) {
    const test::TerminalModel screen = test::parse_capture("a\x1b[2Kb\x1b]0;title\ac漢d", 1, 6);
    EXPECT_EQ(screen.row_text(0), "abc漢d");
    EXPECT_EQ(screen.at(0, 4).glyph, "");
    EXPECT_EQ(screen.at(0, 5).glyph, "d");
    EXPECT_EQ(cp437_code(screen.at(0, 3)), std::nullopt);
}

// tmux writes cells of the VT100 line-drawing set between SO and SI, as their letters.
TEST(ParseCapture, LineDrawingReadsBackAsBoxLines) {
    const test::TerminalModel screen = test::parse_capture("\x0elqk\x0fq\x0ex\x0f\n", 1, 6);
    EXPECT_EQ(screen.row_text(0), "┌─┐q│ ");
}

TEST(ParseCapture, TextBeyondTheScreenIsDropped) {
    const test::TerminalModel screen = test::parse_capture("abcdef\n1\n2\n3", 2, 3);
    EXPECT_EQ(screen.text(), "abc\n1  \n");
}

}  // namespace
}  // namespace e2e
