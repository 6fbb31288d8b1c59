// FNV-1a, 64 bits: a hash enough to notice a change or tell two names apart, which no one is
// trying to fool.
#pragma once

#include <cstddef>
#include <cstdint>

namespace character {

constexpr std::uint64_t fnv1a_start = 0xcbf29ce484222325ULL;

// Adds `count` bytes to `hash`, which starts as fnv1a_start.
inline void hash_into(std::uint64_t& hash, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
}

}  // namespace character
