// A small model of a terminal, for the terminal host's tests.
#include "support/terminal_model.h"

#include <gtest/gtest.h>

#include <charconv>

namespace test {
namespace {

std::vector<int> numbers(std::string_view parameters) {
    std::vector<int> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        int value = 0;
        std::from_chars(parameters.data() + start, parameters.data() + end, value);
        out.push_back(value);
        if (end == parameters.size()) return out;
        start = end + 1;
    }
}

}  // namespace

TerminalModel::TerminalModel(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

const TermCell& TerminalModel::at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void TerminalModel::feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B && i + 2 < bytes.size() && bytes[i + 1] == '(') {
            // G0 designation: the VT100 line-drawing set or ASCII
            if (bytes[i + 2] != '0' && bytes[i + 2] != 'B') {
                ADD_FAILURE() << "an unexpected character set ESC(" << bytes[i + 2];
            }
            line_drawing_ = bytes[i + 2] == '0';
            i += 3;
            continue;
        }
        if (byte == 0x1B) {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                ADD_FAILURE() << "an escape that is no CSI at byte " << i;
                return;
            }
            std::size_t end = i + 2;
            while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) < 0x40 ||
                                          static_cast<unsigned char>(bytes[end]) > 0x7E)) {
                ++end;
            }
            if (end >= bytes.size()) {
                ADD_FAILURE() << "an unfinished sequence at byte " << i;
                return;
            }
            sequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
            i = end + 1;
            continue;
        }
        // UTF-8
        int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            c = (c << 6) |
                (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3Fu);
        }
        i += static_cast<std::size_t>(length);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            ADD_FAILURE() << "a control code U+" << std::hex << static_cast<std::uint32_t>(c)
                          << " reached the terminal";
            continue;
        }
        glyph(c);
    }
}

void TerminalModel::sequence(std::string_view parameters, char final_byte) {
    if (final_byte == 'H') {
        const auto at = numbers(parameters);
        row_ = (at.size() > 0 && at[0] > 0 ? at[0] : 1) - 1;
        column_ = (at.size() > 1 && at[1] > 0 ? at[1] : 1) - 1;
        placed_ = true;
        ++moves_;
        return;
    }
    if (final_byte == 'm') {
        sgr(parameters);
        ++colour_changes_;
        return;
    }
    placed_ = false;
    if (final_byte == 'J' && parameters == "2") {
        for (TermCell& cell : cells_) cell = TermCell{U' ', pen_};
    } else if (parameters == "?25" && (final_byte == 'l' || final_byte == 'h')) {
        cursor_visible_ = final_byte == 'h';
    } else if (final_byte == 'q' && parameters.ends_with(' ')) {
        // cursor shape: not modelled
    } else {
        ADD_FAILURE() << "an unexpected sequence ESC[" << parameters << final_byte;
    }
}

void TerminalModel::sgr(std::string_view parameters) {
    const auto values = numbers(parameters);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const int v = values[k];
        auto extended = [&](TermColour& colour) {
            if (k + 2 < values.size() && values[k + 1] == 5) {
                colour = {TermColour::indexed, static_cast<std::uint32_t>(values[k + 2])};
                k += 2;
            } else if (k + 4 < values.size() && values[k + 1] == 2) {
                colour = {TermColour::rgb,
                          static_cast<std::uint32_t>(values[k + 2] << 16 | values[k + 3] << 8 |
                                                     values[k + 4])};
                k += 4;
            } else {
                ADD_FAILURE() << "a broken extended colour in ESC[" << parameters << "m";
            }
        };
        if (v == 0) {
            pen_ = TermPen{};
        } else if (v == 1) {
            pen_.bold = true;
        } else if (v == 5) {
            pen_.blink = true;
        } else if (v == 25) {
            pen_.blink = false;
        } else if (v == 7) {
            pen_.reverse = true;
        } else if (v >= 30 && v <= 37) {
            pen_.fg = {TermColour::indexed, static_cast<std::uint32_t>(v - 30)};
        } else if (v >= 90 && v <= 97) {
            pen_.fg = {TermColour::indexed, static_cast<std::uint32_t>(v - 90 + 8)};
        } else if (v >= 40 && v <= 47) {
            pen_.bg = {TermColour::indexed, static_cast<std::uint32_t>(v - 40)};
        } else if (v == 38) {
            extended(pen_.fg);
        } else if (v == 48) {
            extended(pen_.bg);
        } else {
            ADD_FAILURE() << "an unexpected SGR " << v;
        }
    }
}

void TerminalModel::glyph(char32_t c) {
    if (line_drawing_) {
        // The box lines of the VT100 special graphics; nothing else is expected there.
        constexpr std::string_view letters = "jklmnqtuvwx";
        constexpr std::u32string_view lines = U"┘┐┌└┼─├┤┴┬│";
        const std::size_t at = c < 0x80 ? letters.find(static_cast<char>(c)) : letters.npos;
        if (at == letters.npos) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c)
                          << " drawn in the line-drawing set";
        } else {
            c = lines[at];
        }
    }
    if (!placed_) ADD_FAILURE() << "characters drawn before an absolute cursor move";
    if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
        ADD_FAILURE() << "a character drawn outside the terminal at " << row_ << "," << column_;
        return;
    }
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = TermCell{c, pen_};
    if (column_ < columns_ - 1) ++column_;  // no autowrap
}

}  // namespace test
