#include "flow/roster.h"

namespace flow {

void show_roster() {}  // not built yet

void list_party_names() {}

}  // namespace flow
