// A stand-in for the file system that fails where a test asks it to, beside the temporary
// directory to work in.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/directory.h"
#include "support/temp_directory.h"

namespace test {

using Listed = std::vector<std::pair<std::string, host::EntryKind>>;

// The real file system but for what a test sets; installs itself for its own life.
class FakeDirectories : public host::DirectoryService {
  public:
    FakeDirectories();
    ~FakeDirectories() override;
    FakeDirectories(const FakeDirectories&) = delete;
    FakeDirectories& operator=(const FakeDirectories&) = delete;

    std::optional<std::string> working_directory() override;
    bool change_directory(const std::string& path) override;
    bool list_directory(const std::string& path, const host::EntryVisitor& visit) override;

    std::set<std::string> unreadable;              // listing these paths fails
    std::set<std::string> unenterable;             // changing to these (as given) fails
    int refusal = EACCES;                          // errno of those failures
    std::map<std::string, int> working_errors;     // working directories not told, and why
    std::map<std::string, Listed> listings;        // listed as given, in this order
    std::optional<std::string> pretended_working;  // reported instead of the real one
    std::vector<std::string> changes;              // every change asked for, in order
    std::function<void(const std::string& path)> before_listing;  // called with each path listed
    int listings_allowed = 1000;  // past these a run is stopped as if it ran out of keys

  private:
    host::DirectoryService& real_ = host::system_directory_service();
};

}  // namespace test
