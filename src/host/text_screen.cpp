#include "host/text_screen.h"

namespace host {

TextScreen text_screen{};

}  // namespace host
