// 8-bit locales for tests, made with localedef in a private LOCPATH where the system has the
// locale sources (Debian's `locales`); a test that cannot have one skips with the reason.
#pragma once

#include <string>

namespace test {

// en_US in `charmap` (ISO-8859-1, ISO-8859-15, ...) as the process's LC_CTYPE for the
// object's life. Made once per test program.
class ScopedLocale {
  public:
    explicit ScopedLocale(const std::string& charmap);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }  // why it is not there

  private:
    std::string previous_;  // LC_CTYPE before, to go back to; empty while none was set
    std::string problem_;
};

// The directory to give a child as LOCPATH for en_US.`charmap`, made if need be; empty, and
// `problem` set, when it cannot be made.
std::string locale_path(const std::string& charmap, std::string& problem);

}  // namespace test
