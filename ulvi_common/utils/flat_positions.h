#pragma once

// Positions filed by a 64-bit hash of their key, in one flat table (open addressing, linear probing): no heap
// block per key, so a table of 100,000 keys is made and let go as a handful of blocks. Several entries may share
// a hash, whether of one key or of two that collide: the caller confirms each candidate against its own record
// of the key.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ulvi {

// splitmix64's finaliser, for the keys' hashes before they are filed: every bit of the input reaches every bit of
// the output.
inline std::uint64_t mixedKeyHash(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

class FlatPositions {
 public:
  // Room for `count` entries in all: no growth until then.
  void reserve(std::size_t count);
  void insert(std::uint64_t hash, std::uint32_t position);
  // The entry (hash, position), if held.
  void erase(std::uint64_t hash, std::uint32_t position);
  std::size_t size() const { return size_; }

  // Calls `visit(position)` for every entry filed under `hash`, in no particular order.
  template <class Visit>
  void forEach(std::uint64_t hash, Visit&& visit) const {
    if (slots_.empty()) return;
    for (std::size_t i = home(hash); slots_[i].position != kEmpty; i = (i + 1) & mask_)
      if (slots_[i].hash == hash) visit(slots_[i].position);
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t position = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::size_t home(std::uint64_t hash) const {
    // Fibonacci hashing: the high bits of the product, so keys that differ only in low bits spread too.
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  void rehash(std::size_t capacity);

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t size_ = 0;
};

}  // namespace ulvi
