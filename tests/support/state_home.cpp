// Every test run keeps the backups of its saves in a temporary state folder of its own, never
// in the user's home.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "support/temp_directory.h"

namespace {

class TemporaryStateHome : public ::testing::Environment {
  public:
    void SetUp() override {
        home_ = std::make_unique<test::TempDir>();
#ifdef _WIN32
        _wputenv_s(L"LOCALAPPDATA", home_->path.wstring().c_str());
#else
        ::setenv("XDG_STATE_HOME", home_->inside().c_str(), 1);
#endif
    }
    void TearDown() override {
        home_.reset();
    }

  private:
    std::unique_ptr<test::TempDir> home_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TemporaryStateHome);

}  // namespace
