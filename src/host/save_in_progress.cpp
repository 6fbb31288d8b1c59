/*
 * Counts the live SaveInProgress objects atomically, so overlapping saves on several threads add
 * up.
 */
#include "host/save_in_progress.h"

#include <atomic>

namespace host {
namespace {

std::atomic<int> saves{0};

}  // namespace

SaveInProgress::SaveInProgress() {
    ++saves;
}

SaveInProgress::~SaveInProgress() {
    --saves;
}

bool save_in_progress() {
    return saves.load() > 0;
}

}  // namespace host
