// The title and key-help screen, the backdrop of the whole run.
#pragma once

namespace flow {

void show_title_screen();

}  // namespace flow
