#include "flow/title_screen.h"

#include "screen/kit.h"

namespace flow {

void show_title_screen() {
    screen::hide_cursor();
}  // not built yet

}  // namespace flow
