// The record passes on a file of any bytes and any size: a file too short for the party is
// refused and left alone; otherwise the names and the member come from their fixed offsets,
// and a save changes only the member's fields, to exactly the values in memory, never the
// file's size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "character/record.h"
#include "character/record_screens.h"
#include "flow/store_character.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"

namespace {

using test::Bytes;

[[noreturn]] void fail(const char* what, long offset = -1) {
    std::fprintf(stderr, "record passes: %s (file offset %ld)\n", what, offset);
    std::abort();
}

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return next_ < size_ ? data_[next_++] : 0; }
    std::size_t left() const { return size_ - next_; }
    const std::uint8_t* rest() const { return data_ + next_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

// A text of up to `most` bytes, none of them NUL.
template <std::size_t N>
void take_text(Input& in, std::array<char, N>& text, std::size_t most) {
    text.fill('\0');
    const std::size_t length = in.byte() % (most + 1);
    for (std::size_t k = 0; k < length; ++k) {
        const std::uint8_t c = in.byte();
        if (c == 0) break;
        text[k] = static_cast<char>(c);
    }
}

// A field's text as the passes take it: its bytes up to the first NUL.
std::string field_text(const Bytes& file, long offset, long width) {
    std::string text;
    for (long k = 0; k < width && file[static_cast<std::size_t>(offset + k)] != 0; ++k) {
        text += static_cast<char>(file[static_cast<std::size_t>(offset + k)]);
    }
    return text;
}

// Every byte the save writes, with the value it should then hold.
Bytes expected_after_save(Bytes file, long member) {
    auto put = [&](long offset, std::uint16_t value) {
        file[static_cast<std::size_t>(member + offset)] = static_cast<std::uint8_t>(value & 0xFF);
    };
    auto put_text = [&](long offset, const char* text, long width) {
        bool ended = false;
        for (long k = 0; k < width; ++k) {
            ended = ended || text[k] == '\0';
            file[static_cast<std::size_t>(member + offset + k)] =
                ended ? 0 : static_cast<std::uint8_t>(text[k]);
        }
    };
    const auto& fields = character::character_fields;
    put(0, fields[0]);
    put(5, fields[1]);
    put_text(19, character::real_name.data(), 23);
    put_text(44, character::nickname.data(), 9);
    for (long k = 0; k < 7; ++k) {
        put(75 + k, fields[static_cast<std::size_t>(2 + k)]);
        put(82 + k, fields[static_cast<std::size_t>(2 + k)]);
    }
    for (long k = 0; k < 19; ++k) put(89 + k, fields[static_cast<std::size_t>(9 + k)]);
    return file;
}

const test::TempDir& scratch() {
    static const test::TempDir dir = [] {
        // Backups of the saves go to a scratch directory, never the user's.
        return test::TempDir();
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // tmpfs where there is one: every save is synced to disk.
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    ::setenv("XDG_STATE_HOME", (scratch().path / "state").c_str(), 1);
    return 0;
}

// The input: the member, the file's size (from a little too short on), the values and names
// to save, then the file's bytes, repeated to its size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const int slot = in.byte() % character::party_size;
    const int size_byte = in.byte();
    const auto file_size = static_cast<std::size_t>(character::least_save_size - 24 +
                                                    (size_byte << 8 | in.byte()) % 1200);
    character::CharacterFields fields{};
    for (auto& value : fields) {
        const int high = in.byte();
        value = static_cast<std::uint16_t>(high << 8 | in.byte());
    }
    std::array<char, 10> nickname{};
    std::array<char, 24> real_name{};
    take_text(in, nickname, 9);
    take_text(in, real_name, 23);
    Bytes before(file_size);
    for (std::size_t i = 0; i < file_size && in.left() > 0; ++i)
        before[i] = in.rest()[i % in.left()];

    const std::filesystem::path path = scratch().path / "PARTY.SAV";
    test::write_file(path, before);
    const bool usable = file_size >= static_cast<std::size_t>(character::least_save_size);
    const long member = character::record_start + character::record_size * slot;

    bool named = false, loaded = false, saved = false;
    character::PartyNames names{};
    std::vector<host::Key> answers(8, host::key_enter);  // for any message window
    const auto run = test::run_scripted(answers, [&] {
        character::save_path = path.string();
        character::party_slot = slot;
        named = character::read_party_names(names);
        loaded = character::load_character();
        if (!usable || !loaded) return;
        const auto& got = character::character_fields;
        if (got[0] != before[static_cast<std::size_t>(member)]) fail("Age", member);
        if (got[1] != before[static_cast<std::size_t>(member + 5)]) fail("Sex", member + 5);
        for (long k = 0; k < 7; ++k) {
            if (got[static_cast<std::size_t>(2 + k)] !=
                before[static_cast<std::size_t>(member + 75 + k)])
                fail("an attribute", member + 75 + k);
        }
        for (long k = 0; k < 19; ++k) {
            if (got[static_cast<std::size_t>(9 + k)] !=
                before[static_cast<std::size_t>(member + 89 + k)])
                fail("a skill", member + 89 + k);
        }
        if (std::string(character::nickname.data()) != field_text(before, member + 44, 9))
            fail("the nickname", member + 44);
        character::character_fields = fields;
        character::nickname = nickname;
        character::real_name = real_name;
        saved = flow::store_character();
    });
    if (run.ran_out_of_keys) fail("more message windows than a pass can show");

    const Bytes after = test::read_file(path);
    if (after.size() != before.size()) fail("the file's size changed");
    if (!usable) {
        if (named || loaded) fail("a file too short for the party was read");
        if (after != before) fail("a file too short for the party was changed");
        return 0;
    }
    if (!named || !loaded) fail("a file long enough for the party was refused");
    for (int k = 0; k < character::party_size; ++k) {
        const long field = character::record_start + character::record_size * k + 19;
        if (std::string(names[static_cast<std::size_t>(k)].data()) != field_text(before, field, 23))
            fail("a member's name", field);
    }
    if (!saved) fail("a save to a file long enough for the party failed");
    const Bytes want = expected_after_save(before, member);
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (after[i] != want[i]) fail("a byte after the save", static_cast<long>(i));
    }
    return 0;
}
