// Writes a few synthetic save files into a directory, to try the editor on: invented party
// members in the record layout the editor reads, the same bytes on every run.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t file_size = 4096;
constexpr std::size_t record_start = 411;
constexpr std::size_t record_size = 554;
constexpr std::size_t party_size = 4;

// Record offsets of the fields the editor reads and writes.
constexpr std::size_t age_offset = 0;
constexpr std::size_t sex_offset = 5;
constexpr std::size_t real_name_offset = 19;
constexpr std::size_t real_name_width = 23;
constexpr std::size_t nickname_offset = 44;
constexpr std::size_t nickname_width = 9;
constexpr std::size_t attributes_offset = 75;
constexpr std::size_t attributes_copy_offset = 82;
constexpr std::size_t attribute_count = 7;
constexpr std::size_t skills_offset = 89;
constexpr std::size_t skill_count = 19;

// Every file we write starts with this, in bytes the editor never reads; it is how we know
// a file is ours to overwrite.
constexpr std::string_view marker = "fenedit synthetic sample save\n";

struct SampleMember {
    const char* real_name;  // CP437 bytes, as stored
    const char* nickname;
    std::uint8_t age;
    std::uint8_t sex;  // 0 male, 1 female
    std::uint32_t seed;
    // One value set apart from the generated ones, to show values the editor caps.
    int special_index = -1;  // 0-6 an attribute, 7-25 a skill
    std::uint8_t special_value = 0;
};

struct SampleFile {
    const char* path;
    std::array<SampleMember, party_size> members;
};

// Invented names only. CAMP.SAV holds the awkward cases: a name and a nickname that fill their
// fields, a name with trailing blanks, an empty nickname and a value above 99.
const std::array<SampleFile, 3> sample_files = {{
    {"PARTY1.SAV",
     {{
         {"Aldric Fenwood", "Aldo", 27, 0, 11},
         {"Maren Tallowby", "Mare", 23, 1, 12},
         {"Osric Blackthorn", "Oz", 41, 0, 13},
         {"Ysolde Harrowgate", "Sol", 34, 1, 14},
     }}},
    {"PARTY2.SAV",
     {{
         {"Ren\x82"
          "e Marlowe",
          "Renny", 19, 1, 21},
         {"Corwin Ashdown", "Cor", 52, 0, 22},
         {"Tamsin Reedwater", "Tam", 30, 1, 23},
         {"Bartholomew Quill", "Bart", 45, 0, 24},
     }}},
    {"OLD/CAMP.SAV",
     {{
         {"Gwendolyn Ashcombe-Pike", "Gwennifer", 38, 1, 31},
         {"Hob Tinker   ", "", 61, 0, 32},
         {"Edda Longstride", "Edda", 29, 1, 33, 1, 150},
         {"Piers Wainwright", "Piers", 17, 0, 34},
     }}},
}};

// A small linear congruential generator: the same filler on every machine.
struct Filler {
    std::uint32_t state;
    std::uint8_t next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state >> 24);
    }
    std::uint8_t below(std::uint8_t bound) { return static_cast<std::uint8_t>(next() % bound); }
};

void put_text(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width,
              std::string_view text) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
    }
}

void put_member(std::vector<std::uint8_t>& bytes, std::size_t record, const SampleMember& m) {
    Filler values{m.seed};
    bytes[record + age_offset] = m.age;
    bytes[record + sex_offset] = m.sex;
    put_text(bytes, record + real_name_offset, real_name_width, m.real_name);
    put_text(bytes, record + nickname_offset, nickname_width, m.nickname);
    for (std::size_t i = 0; i < attribute_count; ++i) {
        const auto value = static_cast<std::uint8_t>(15 + values.below(40));
        bytes[record + attributes_offset + i] = value;
        bytes[record + attributes_copy_offset + i] = value;
    }
    for (std::size_t i = 0; i < skill_count; ++i) {
        // Most skills untrained or low, a few well learnt.
        const std::uint8_t roll = values.below(10);
        bytes[record + skills_offset + i] =
            roll < 4 ? 0
                     : static_cast<std::uint8_t>(roll < 8 ? 5 + values.below(30)
                                                          : 35 + values.below(55));
    }
    if (m.special_index >= 0) {
        const auto i = static_cast<std::size_t>(m.special_index);
        if (i < attribute_count) {
            bytes[record + attributes_offset + i] = m.special_value;
            bytes[record + attributes_copy_offset + i] = m.special_value;
        } else {
            bytes[record + skills_offset + i - attribute_count] = m.special_value;
        }
    }
}

std::vector<std::uint8_t> sample_bytes(const SampleFile& file, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(file_size);
    Filler filler{seed};
    for (auto& byte : bytes) byte = filler.next();
    std::copy(marker.begin(), marker.end(), bytes.begin());
    for (std::size_t k = 0; k < party_size; ++k) {
        put_member(bytes, record_start + record_size * k, file.members[k]);
    }
    return bytes;
}

// Whether `path` may be written: absent, or a regular file (not a link) that we wrote.
bool ours_or_absent(const fs::path& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) return true;
    if (status.type() != fs::file_type::regular) return false;
    std::ifstream in(path, std::ios::binary);
    std::string head(marker.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == marker;
}

bool write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

int make_samples(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir / "OLD", error);
    if (error) {
        std::fprintf(stderr, "make_samples: cannot create %s: %s\n", (dir / "OLD").string().c_str(),
                     error.message().c_str());
        return 1;
    }
    // Look at every target first, so that a refusal leaves the directory as it was.
    for (const auto& file : sample_files) {
        if (!ours_or_absent(dir / file.path)) {
            std::fprintf(stderr, "make_samples: %s is not a sample file of ours; left alone\n",
                         (dir / file.path).string().c_str());
            return 1;
        }
    }
    std::uint32_t seed = 1;
    for (const auto& file : sample_files) {
        if (!write_file(dir / file.path, sample_bytes(file, seed++))) {
            std::fprintf(stderr, "make_samples: cannot write %s\n",
                         (dir / file.path).string().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fputs("usage: make_samples DIR\n", stderr);
        return 2;
    }
    return make_samples(argv[1]);
}
