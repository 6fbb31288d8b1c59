// A save the process is in the middle of, which nothing from outside may cut short: the host
// that is asked to end the run (a console's close event, say) waits for it first.
#pragma once

namespace host {

// For the life of a save; saves may overlap.
class SaveInProgress {
  public:
    SaveInProgress();
    ~SaveInProgress();
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;
};

// Safe to ask from any thread.
bool save_in_progress();

}  // namespace host
