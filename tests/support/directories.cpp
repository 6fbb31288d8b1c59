/*
 * Answers directory calls from what a test has set and passes the rest to the real service. Each
 * object installs itself when built and installs null when destroyed, so two lives must not
 * overlap.
 */
#include "support/directories.h"

#include "support/scripted_backend.h"

namespace test {

FakeDirectories::FakeDirectories() {
    host::use_directory_service(this);
}

FakeDirectories::~FakeDirectories() {
    host::use_directory_service(nullptr);
}

std::optional<std::string> FakeDirectories::working_directory() {
    if (pretended_working) return pretended_working;
    auto real = real_.working_directory();
    // Keyed by the real directory, so a failure can begin once change_directory has gone there.
    if (const auto failing = real ? working_errors.find(*real) : working_errors.end();
        failing != working_errors.end()) {
        errno = failing->second;
        return std::nullopt;
    }
    return real;
}

bool FakeDirectories::change_directory(const std::string& path) {
    // Noted before the checks, so refused changes count too.
    changes.push_back(path);
    if (unenterable.contains(path)) {
        errno = refusal;
        return false;
    }
    // Succeeds without moving the process, as the pretended directory need not exist.
    if (pretended_working && path == *pretended_working) return true;
    return real_.change_directory(path);
}

bool FakeDirectories::list_directory(const std::string& path, const host::EntryVisitor& visit) {
    // A program that lists again and again without waiting for a key would hang the test.
    if (listings_allowed-- <= 0) throw test::ScriptExhausted();
    // Runs before the lookups, so it can still alter this listing's outcome.
    if (before_listing) before_listing(path);
    if (unreadable.contains(path)) {
        errno = refusal;
        return false;
    }
    const auto listed = listings.find(path);
    if (listed == listings.end()) return real_.list_directory(path, visit);
    for (const auto& [name, kind] : listed->second) {
        if (!visit(name, kind)) break;
    }
    return true;
}

}  // namespace test
