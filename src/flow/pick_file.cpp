/*
 * Every call ends as an escape: kit_error is set and the returned path is empty.
 */
#include "flow/pick_file.h"

#include "screen/kit.h"

namespace flow {

std::string pick_file(int, int, int, int, int, std::uint8_t, std::uint8_t, std::uint8_t, bool,
                      const char*, void (*)()) {
    screen::kit_error = screen::kit_escape;  // not built yet
    return {};
}

}  // namespace flow
