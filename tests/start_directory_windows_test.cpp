// The folder or file named on the command line, on Windows: names the ANSI code page has no
// character for are found, entered and handed on in UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/directory.h"
#include "host/start_directory.h"
#include "support/temp_directory.h"

namespace {

class StartDirectory : public testing::Test {
  protected:
    void SetUp() override { before = host::working_directory(); }
    void TearDown() override {
        if (before) host::change_directory(*before);
    }
    std::optional<std::string> before;
};

TEST_F(StartDirectory, AFolderAndAFileOfNamesBeyondTheAnsiCodePage) {
    const test::TempDir dir;
    const std::string folder = "\xd0\xa1\xd0\xbe\xd1\x85\xd1\x80";  // Сохр
    const std::string save = "\xf0\x9f\x98\x80.SAV";                // 😀.SAV
    dir.make_directory(folder);
    dir.make_file(folder + "\\" + save, "x");
    const std::string folder_path = dir.inside(folder);

    std::string file;
    EXPECT_EQ(host::enter_start_directory(folder_path, folder, file), std::nullopt);
    EXPECT_EQ(host::working_directory(), folder_path);
    EXPECT_TRUE(file.empty()) << file;

    ASSERT_TRUE(host::change_directory(*before));
    const std::string file_path = folder_path + "\\" + save;
    EXPECT_EQ(host::enter_start_directory(file_path, save, file), std::nullopt);
    EXPECT_EQ(host::working_directory(), folder_path);
    EXPECT_EQ(file, file_path);

    // Inside it, the file by its name alone.
    file.clear();
    EXPECT_EQ(host::enter_start_directory(save, save, file), std::nullopt);
    EXPECT_EQ(file, file_path);

    const auto missing = host::enter_start_directory(folder_path + "\\x", "x", file);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->starts_with("cannot open 'x': ")) << *missing;
}

}  // namespace
