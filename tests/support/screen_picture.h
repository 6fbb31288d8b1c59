// A screen as an SVG picture, as the PC shows it: 80 x 25 cells of 9 x 16 pixels in the VGA
// palette, box lines and blocks drawn as shapes so that no font leaves gaps between them, the
// other characters as text in the viewer's monospace font; nothing outside the file is needed.
#pragma once

#include <string>

#include "host/text_screen.h"

namespace test {

std::string screen_picture(const host::TextScreen& screen);

}  // namespace test
