// The title screen as the terminal shows it at start, colours included, with the file picker
// over it.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class TitleScreen : public InTmux {};

std::string repeated(std::string_view glyph, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += glyph;
    return text;
}

// A caption in the rule: a blank, then each letter and a blank in dark grey, with a light grey
// dot and a blank between two letters, then the rule again to the right edge.
std::vector<Span> caption(int row, int first_letter, std::string_view word) {
    std::vector<Span> spans = {{row, first_letter - 1, " ", 0x01}};
    int column = first_letter;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (i > 0) {
            spans.push_back({row, column, "· ", 0x07});
            column += 2;
        }
        spans.push_back({row, column, std::string(1, word[i]) + " ", 0x08});
        column += 2;
    }
    spans.push_back({row, column, repeated("─", 80 - column), 0x01});
    return spans;
}

TEST_F(TitleScreen, BannerKeyHelpAndPickerAsTheTerminalShowsThem) {
    SampleSaves saves;
    TmuxSession session(fenedit_in(saves.path()));
    const Span picker_title = picker_top_border(saves.path());
    ASSERT_TRUE(wait_for_cells(session, {picker_title}));
    const test::TerminalModel screen = session.capture();

    std::vector<Span> expected = {
        {0, 0, repeated("─", 80), 0x01},
        {6, 0, repeated("─", 33), 0x01},
        {6, 33, " Fenmarrow ", 0x0C},
    };
    // The picker over the backdrop, left of the key-help box.
    for (const Span& span : starting_listing(saves.path())) expected.push_back(span);
    for (int row = 1; row <= 5; ++row) expected.push_back({row, 0, repeated("─", 6), 0x01});
    for (const Span& span : caption(2, 49, "KOBALTS")) expected.push_back(span);
    for (const Span& span : caption(4, 47, "MERIDYNE")) expected.push_back(span);
    for (int row : {1, 3, 5}) expected.push_back({row, 38, repeated("─", 42), 0x01});
    expected.push_back({2, 38, repeated("─", 10), 0x01});
    expected.push_back({4, 38, repeated("─", 8), 0x01});
    for (const Span& span : key_help_box()) expected.push_back(span);
    for (const Span& span : expected) EXPECT_TRUE(cells_are(screen, span));

    // The logo: blocks in its own colours, the rule wherever it leaves a cell empty.
    const std::vector<std::uint8_t> logo_attributes = {0x1F, 0x17, 0x18, 0x78, 0x0F, 0x08};
    int blocks = 0;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 6; column <= 37; ++column) {
            const test::TermCell& cell = screen.at(row, column);
            const auto attribute = pc_attribute(cell);
            if (cell.glyph == "─") {
                EXPECT_EQ(attribute, 0x01) << row << "," << column;
                continue;
            }
            ++blocks;
            EXPECT_TRUE(cell.glyph == "█" || cell.glyph == "▄" || cell.glyph == "▀")
                << row << "," << column << " [" << cell.glyph << "]";
            EXPECT_TRUE(attribute && std::find(logo_attributes.begin(), logo_attributes.end(),
                                               *attribute) != logo_attributes.end())
                << row << "," << column;
        }
    }
    EXPECT_GT(blocks, 0);

    // The caption row runs to the right edge; the rest of the screen is the cleared black.
    EXPECT_NE(screen.at(6, 79).glyph, " ");
    const auto cleared = [&](int row, int column) { return cleared_black(screen.at(row, column)); };
    for (int column = 0; column < 80; ++column) EXPECT_TRUE(cleared(7, column)) << column;
    for (int row = 8; row <= 15; ++row) {
        for (int column : {0, 1, 2, 3, 36, 73, 79}) {
            EXPECT_TRUE(cleared(row, column)) << row << "," << column;
        }
    }
    for (int row = 16; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            EXPECT_TRUE(cleared(row, column)) << row << "," << column;
        }
    }
    EXPECT_FALSE(pane_modes(session).cursor_visible);
    if (HasFailure()) ADD_FAILURE() << screen_dump(screen);
}

}  // namespace
}  // namespace e2e
