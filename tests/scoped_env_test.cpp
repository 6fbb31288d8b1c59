// The tests' environment helper puts a variable back as it found it, unset included.
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace {

std::optional<std::string> value_of(const char* name) {
    const char* value = ::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnv, PutsTheVariableBackAsItWas) {
    constexpr const char* name = "FENEDIT_SCOPED_ENV_TEST";
    struct Case {
        std::optional<std::string> before, during;
    };
    for (const auto& [before, during] : {
             Case{std::nullopt, "set"},
#ifndef _WIN32  // an empty value is no variable on Windows
             Case{std::nullopt, ""},
             Case{"", "set"},
#endif
             Case{"old", std::nullopt},
             Case{"old", "new"},
         }) {
        ASSERT_EQ(value_of(name), std::nullopt);
        {
            const test::ScopedEnv outer(name, before);
            {
                const test::ScopedEnv scoped(name, during);
                EXPECT_EQ(value_of(name), during);
            }
            EXPECT_EQ(value_of(name), before) << before.value_or("(unset)");
        }
        EXPECT_EQ(value_of(name), std::nullopt) << "unset again";
    }
}

}  // namespace
