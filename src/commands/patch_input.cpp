// The patch read through a FILE, so that standard input and a named file are one path and
// neither is held twice; parsed with nlohmann's callback, which sees each value as it comes.
#include "commands/patch_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "commands/party_edit.h"

namespace commands {
namespace {

std::string unreadable(int error) {
    return std::string("the patch could not be read: ") + std::strerror(error);
}

struct Refusal {
    std::string why;
};

// An open object or array, as far as the parse has come into it.
struct Level {
    bool array = false;
    std::size_t count = 0;
    std::set<std::string> keys;  // nlohmann would keep the last of a key given twice
    std::string key;             // the one whose value is being read
};

// Where the first `depth` levels lead, as "members.1.age" or "members.1.age[2]"; "the patch"
// for none.
std::string place(const std::vector<Level>& levels, std::size_t depth) {
    std::string name;
    for (std::size_t i = 0; i < depth; ++i) {
        if (levels[i].array) {
            name += "[" + std::to_string(levels[i].count - 1) + "]";
        } else {
            name += (name.empty() ? "" : ".") + levels[i].key;
        }
    }
    return shown(name.empty() || name[0] == '[' ? "the patch" + name : name);
}

// One more key of the innermost object, or value of the innermost array (an object's values
// are counted by their keys), which may not grow past the width limit.
void count_in(std::vector<Level>& levels, bool key) {
    if (levels.empty() || levels.back().array == key) return;
    Level& level = levels.back();
    if (++level.count <= patch_width_limit) return;
    throw Refusal{place(levels, levels.size() - 1) + " has more than " +
                  std::to_string(patch_width_limit) + (level.array ? " values" : " keys")};
}

}  // namespace

std::optional<std::string> read_patch(std::FILE* file, std::string& why) {
    std::string text;
    // Pages of it that no byte reaches are never touched, so a short patch costs no more.
    text.reserve(patch_limit + 1);
    for (;;) {
        // One byte past the limit tells a patch at the limit from one over it.
        const std::size_t want = std::min<std::size_t>(1 << 14, patch_limit + 1 - text.size());
        const std::size_t at = text.size();
        text.resize(at + want);
        const std::size_t got = std::fread(text.data() + at, 1, want, file);
        const int error = errno;
        text.resize(at + got);
        if (text.size() > patch_limit) {
            why = "the patch is larger than " + std::string(patch_limit_text) +
                  ", the most apply reads";
            return std::nullopt;
        }
        if (got < want) {
            if (!std::ferror(file)) return text;
            why = unreadable(error);
            return std::nullopt;
        }
    }
}

std::optional<std::string> read_patch_file(const std::string& path, std::string& why) {
    std::FILE* file = open_patch_file(path);
    if (file == nullptr) {
        why = unreadable(errno);
        return std::nullopt;
    }
    std::optional<std::string> text = read_patch(file, why);
    std::fclose(file);
    return text;
}

std::optional<Json> parse_patch(const std::string& text, std::string& why) {
    // The library takes a NUL for the end of the input and would leave what follows unread.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        why = "a NUL byte at byte " + std::to_string(nul + 1) + ", which JSON text never holds";
        return std::nullopt;
    }
    std::vector<Level> levels;
    const auto watch = [&levels](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                count_in(levels, false);
                if (levels.size() == patch_depth_limit) {
                    throw Refusal{"the patch nests deeper than " +
                                  std::to_string(patch_depth_limit)};
                }
                levels.push_back({event == Json::parse_event_t::array_start, 0, {}, {}});
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                levels.pop_back();
                break;
            case Json::parse_event_t::key: {
                count_in(levels, true);
                Level& level = levels.back();
                level.key = parsed.get<std::string>();
                if (!level.keys.insert(level.key).second) {
                    throw Refusal{place(levels, levels.size()) + " is given twice"};
                }
                break;
            }
            case Json::parse_event_t::value:
                count_in(levels, false);
                break;
        }
        return true;
    };
    try {
        return Json::parse(text, watch);
    } catch (const Refusal& refusal) {
        why = refusal.why;
    } catch (const Json::exception& error) {
        // Syntax errors and numbers too large for a double alike; without the library's tag.
        why = error.what();
        if (const std::size_t at = why.find("] "); at != std::string::npos) why.erase(0, at + 2);
    }
    return std::nullopt;
}

}  // namespace commands
