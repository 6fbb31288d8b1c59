// The picker over a directory of 100 000 entries, listed and shown until one Esc, against
// reading the same directory with readdir alone; and over the same names listed in descending
// order, the worst for keeping the least 500.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/backend.h"
#include "host/keys.h"
#include "screen/pick_file.h"
#include "support/directories.h"
#include "support/scripted_backend.h"
#include "support/temp_directory.h"

namespace {

constexpr int entry_count = 100'000;
constexpr int subdirectory_count = 100;  // below the 500 cap, so every entry must be read

// Made once, removed at exit: subdirectories, then files, half of them matching "*.SAV".
struct HugeDirectory : test::TempDir {
    HugeDirectory() {
        const std::string base = inside();
        char name[32];
        for (int i = 0; i < entry_count; ++i) {
            if (i < subdirectory_count) {
                std::snprintf(name, sizeof name, "/DIR%05d", i);
                std::filesystem::create_directory(base + name);
                continue;
            }
            std::snprintf(name, sizeof name, i % 2 == 0 ? "/P%06d.SAV" : "/N%06d.TXT", i);
            const int fd = open((base + name).c_str(), O_CREAT | O_WRONLY, 0600);
            if (fd < 0) std::abort();
            close(fd);
        }
    }
};

const HugeDirectory& huge() {
    static const HugeDirectory directory;
    return directory;
}

void readdir_alone(benchmark::State& state) {
    const std::string path = huge().inside();
    for (auto _ : state) {
        DIR* directory = opendir(path.c_str());
        int entries = 0;
        while (readdir(directory) != nullptr) ++entries;
        closedir(directory);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * entry_count);
}

// The picker, as the program calls it, listing its folder once and left with Esc.
void pick_once() {
    test::ScriptedBackend backend({host::key_esc});
    host::use_backend(&backend);
    screen::PickResult chosen =
        screen::pick_file({8, 4, 12, 35, 0, 0x71, 0x70, 0x5E, true, "*.SAV", nullptr});
    benchmark::DoNotOptimize(chosen);
    host::use_backend(nullptr);
}

void pick_file_until_esc(benchmark::State& state) {
    const std::string path = huge().inside();
    const std::string previous = std::filesystem::current_path();
    if (chdir(path.c_str()) != 0) std::abort();
    for (auto _ : state) pick_once();
    if (chdir(previous.c_str()) != 0) std::abort();
    state.SetItemsProcessed(state.iterations() * entry_count);
}

// The worst order for keeping the least 500 names: every name found is less than all before it.
void pick_file_names_descending(benchmark::State& state) {
    test::FakeDirectories fake;
    fake.pretended_working = "/descending";
    test::Listed& listed = fake.listings["/descending"];
    char name[32];
    for (int i = entry_count - 1; i >= 0; --i) {
        if (i < subdirectory_count) {
            std::snprintf(name, sizeof name, "DIR%05d", i);
            listed.emplace_back(name, host::EntryKind::directory);
        } else {
            std::snprintf(name, sizeof name, i % 2 == 0 ? "P%06d.SAV" : "N%06d.TXT", i);
            listed.emplace_back(name, host::EntryKind::file);
        }
    }
    for (auto _ : state) {
        fake.listings_allowed = 1000;
        pick_once();
    }
    state.SetItemsProcessed(state.iterations() * entry_count);
}

BENCHMARK(readdir_alone)->Unit(benchmark::kMillisecond);
BENCHMARK(pick_file_until_esc)->Unit(benchmark::kMillisecond);
BENCHMARK(pick_file_names_descending)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
