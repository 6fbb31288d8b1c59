// A temporary directory for tests, unit, end-to-end and bench alike.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

// A fresh directory under `base`, or else $TMPDIR (or /tmp), removed with all it holds when the
// object goes. Made with `moves_in` it is also the working directory for the object's life.
class TempDir {
  public:
    enum Working { stays, moves_in };
    explicit TempDir(Working working = stays, const std::filesystem::path& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;  // canonical, as getcwd reports it inside

    // `name` inside the directory, as UTF-8 text with the system's separators, as the program
    // sees paths; the directory itself for an empty name.
    std::string inside(std::string_view name = {}) const;
    // Relative names, in UTF-8, are taken inside `path`.
    void make_file(const std::string& name, const std::string& bytes = "") const;
    void make_directory(const std::string& name) const;

  private:
    std::string previous_;  // the working directory to go back to, for `moves_in`
};

}  // namespace test
