#include "support/locales.h"

#include <langinfo.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/temp_directory.h"

namespace test {
namespace {

// The LOCPATH made for this program, removed when it ends.
struct LocaleDirectory {
    TempDir directory;
    std::map<std::string, std::string> made;  // charmap -> problem ("" when made)
};

LocaleDirectory& directory() {
    static LocaleDirectory made;
    return made;
}

}  // namespace

std::string locale_path(const std::string& charmap, std::string& problem) {
    LocaleDirectory& locales = directory();
    const std::string path = locales.directory.inside();
    if (!locales.made.contains(charmap)) {
        // -c: en_US's sources warn about characters some charsets lack; the locale is fine.
        const std::string command = "localedef -c -i en_US -f " + charmap + " '" + path +
                                    "/en_US." + charmap + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        const bool made = std::filesystem::exists(path + "/en_US." + charmap + "/LC_CTYPE");
        locales.made[charmap] =
            made ? ""
                 : "localedef could not make en_US." + charmap + " (exit status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                       "; is the locales package installed?)";
    }
    problem = locales.made[charmap];
    return problem.empty() ? path : "";
}

ScopedLocale::ScopedLocale(const std::string& charmap) {
    const std::string path = locale_path(charmap, problem_);
    if (path.empty()) return;
    // setlocale reads LOCPATH as it loads; the locale needs it no longer afterwards. (newlocale
    // would leave the thread's locale alone, but leaks LOCPATH's copy in glibc.)
    const char* old_path = std::getenv("LOCPATH");
    const std::string previous_path = old_path != nullptr ? old_path : "";
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    setenv("LOCPATH", path.c_str(), 1);
    const char* loaded = std::setlocale(LC_CTYPE, ("en_US." + charmap).c_str());
    if (old_path != nullptr) {
        setenv("LOCPATH", previous_path.c_str(), 1);
    } else {
        unsetenv("LOCPATH");
    }
    if (loaded == nullptr) {
        problem_ = "en_US." + charmap + " was made but does not load";
        return;
    }
    previous_ = previous;
    if (charmap != nl_langinfo(CODESET)) {
        problem_ = "en_US." + charmap + " loads with the codeset " + nl_langinfo(CODESET);
    }
}

ScopedLocale::~ScopedLocale() {
    if (!previous_.empty()) std::setlocale(LC_CTYPE, previous_.c_str());
}

}  // namespace test
