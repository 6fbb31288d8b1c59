// The kit's own state is split over its files; this is how reset_kit reaches each part.
#pragma once

namespace screen {

void reset_windows();
void reset_cursor_shape();
void reset_keyboard();
void reset_picker();

}  // namespace screen
