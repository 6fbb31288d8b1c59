// The test seam of replace_file, the same on every system.
#include "commands/replace_file.h"

namespace commands {
namespace {

ReplaceStep failing_step{};
int failing_error = 0;

}  // namespace

void fail_replace_step(ReplaceStep step, int error) {
    failing_step = step;
    failing_error = error;
}

int replace_fault(ReplaceStep step) {
    return failing_error != 0 && step == failing_step ? failing_error : 0;
}

}  // namespace commands
