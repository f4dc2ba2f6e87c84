#pragma once

// Printable 16-character ids that all share one std::hash<std::string_view> value on libstdc++: its 64-bit hash of
// bytes (MurmurHash2's 64-bit form, seed 0xc70f6907) is inverted block by block, so the second 8 characters are
// solved for from the first and kept when printable. What a server could send to make every id of a merge meet
// under one fixed hash.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ulvi::test {

inline std::vector<std::string> idsCollidingUnderStdHash(std::size_t count, std::uint64_t seed = 1) {
  constexpr std::uint64_t kMul = 0xc6a4a7935bd1e995ULL;
  constexpr std::uint64_t kSeed = 0xc70f6907ULL;
  std::uint64_t inverse = kMul;  // of kMul modulo 2^64, by Newton's iteration
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  // v ^ (v >> 47) is its own inverse: the top 17 bits stay as they are.
  auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };
  auto block = [&](std::uint64_t k) { return shiftMix(k * kMul) * kMul; };
  auto unblock = [&](std::uint64_t d) { return shiftMix(d * inverse) * inverse; };
  auto printable = [](std::uint64_t k) {
    for (int b = 0; b < 8; ++b) {
      const auto c = static_cast<unsigned char>(k >> (8 * b));
      if (c < 0x21 || c > 0x7e) return false;
    }
    return true;
  };
  const std::uint64_t start = kSeed ^ (16 * kMul);
  // The state after both blocks, which the final mixing (a bijection) turns into the one shared hash.
  const std::uint64_t target = 0x5eed5eed5eed5eedULL * inverse;
  std::uint64_t state = seed;
  auto next = [&] {  // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  std::vector<std::string> ids;
  ids.reserve(count);
  while (ids.size() < count) {
    std::uint64_t first = 0;
    std::uint64_t r = next();
    for (int b = 0; b < 8; ++b, r >>= 8) first |= static_cast<std::uint64_t>(0x21 + (r & 0xff) % 94) << (8 * b);
    const std::uint64_t afterFirst = (start ^ block(first)) * kMul;
    const std::uint64_t second = unblock(afterFirst ^ target);
    if (!printable(second)) continue;
    std::string id(16, '\0');
    std::memcpy(id.data(), &first, 8);  // little-endian, as the hash reads it
    std::memcpy(id.data() + 8, &second, 8);
    ids.push_back(std::move(id));
  }
  return ids;
}

}  // namespace ulvi::test
