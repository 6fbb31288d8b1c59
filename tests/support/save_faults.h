// Faults and races for the save file's calls: the tests swap entries of the table of system
// calls (save_file_calls.h) for ones that count, fail as chosen, or act just before a call.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// The next `count` opens go through and every later one fails with `error`, as an open of a
// read-only file does for anyone but root. A negative count lifts the limit.
void limit_save_file_opens(int count, int error);

// The `nth` call (from 1) of the table after this one fails with `fault`; a short transfer
// moves half the bytes asked for (it leaves other calls alone). An `nth` of 0 injects nothing
// and only restarts the count.
enum class SaveFault { no_space, io_error, interrupted, short_transfer };
void inject_save_fault(int nth, SaveFault fault);
// Several calls, each with its own fault.
void inject_save_faults(std::vector<std::pair<int, SaveFault>> faults);
// How many calls were made since the faults were chosen, and how many faults struck.
int save_calls_made();
int save_faults_struck();
// The calls made since, by the table's names ("open", "read", "write", "rename" ...); an open
// only to read is "open_to_look", its close "close_looked".
const std::vector<std::string>& save_calls_named();
// The number (from 1) of the `nth` call named `name` among them; 0 when there is none.
int save_call_number(const std::string& name, int nth = 1);

// Runs `action` once, just before the `nth` call named `name` from now on: the other program
// that swaps a folder or renames a file over between two of ours.
void before_save_call(const std::string& name, int nth, std::function<void()> action);
// How many of those actions have not run yet: a race that never came tests nothing.
int save_actions_waiting();

// The system's own calls again, with no fault, limit or action left.
void restore_save_file_calls();

}  // namespace test
