// An environment variable set for a scope and put back as it was after it: to its old value,
// or unset when it was unset (an empty value is not the same to the program).
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace test {

class ScopedEnv {
  public:
    // `value` nullopt unsets the variable for the scope.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* was = ::getenv(name)) was_ = was;
        put(value);
    }
    ~ScopedEnv() { put(was_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void put(const std::optional<std::string>& value) const {
#ifdef _WIN32
        // An empty value removes a variable on Windows: there it is the only way.
        ::_putenv_s(name_, value ? value->c_str() : "");
#else
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
#endif
    }

    const char* name_;
    std::optional<std::string> was_;
};

}  // namespace test
