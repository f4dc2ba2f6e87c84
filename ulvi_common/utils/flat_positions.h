#pragma once

// Positions filed by a 64-bit hash of their key, in one flat table (open addressing, linear probing, one slot per
// hash) beside flat chains by position: no heap block per key, so a table of 100,000 keys is made and let go as a
// handful of blocks. Several entries may share a hash, whether of one key or of two that collide: the caller
// confirms each candidate against its own record of the key.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ulvi {

// splitmix64's finaliser: every bit of the input reaches every bit of the output. Not keyed: for what no outside
// party chooses (addresses).
inline std::uint64_t mixedKeyHash(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// The keys a server sends (ids, rooms, dates) are filed under hashes keyed by a random seed drawn once a process:
// a fixed hash can be inverted, and keys crafted to share one hash turn every lookup into a walk of them all.
// Text is hashed with SipHash-2-4 (libsodium's short hash), numbers through the finaliser with the seed mixed in.
namespace detail {
struct KeyHashSeed {
  unsigned char text[16];       // SipHash's key
  std::uint64_t first, second;  // the numbers'
};
// Drawn once, at the process's start.
extern KeyHashSeed keyHashSeed;
}  // namespace detail

std::uint64_t textKeyHash(std::string_view text);
inline std::uint64_t numberKeyHash(std::uint64_t x) {
  return mixedKeyHash(mixedKeyHash(x + detail::keyHashSeed.first) ^ detail::keyHashSeed.second);
}
// A test seam: fixes the seed (tables made before keep the old one's hashes, so set it first).
void setKeyHashSeed(std::uint64_t seed);

class FlatPositions {
 public:
  // Room for `count` entries in all: no growth until then.
  void reserve(std::size_t count);
  // Files `position` under `hash`. A position is filed under one hash at a time in a table (erase it first).
  void insert(std::uint64_t hash, std::uint32_t position);
  // The entry (hash, position), if held.
  void erase(std::uint64_t hash, std::uint32_t position);
  std::size_t size() const { return size_; }
  // The slots looked at by this thread's lookups so far (every table's): what a merge's cost is counted in by tests
  // and benchmarks, whatever the machine's speed.
  static std::uint64_t probes() { return probes_; }

  // Calls `visit(position)` for every entry filed under `hash`, in no particular order.
  template <class Visit>
  void forEach(std::uint64_t hash, Visit&& visit) const {
    const std::size_t i = find(hash);
    if (i == kNotFound) return;
    const Slot& slot = slots_[i];
    if (!slot.chained) {
      visit(slot.head);
      return;
    }
    for (std::uint32_t p = slot.head; p != kNone; p = next_[p]) visit(p);
  }

 private:
  // One slot per hash held, with its lone position or the head of its chain: the positions of a hash filed more
  // than once are chained through next_ and prev_ (kept only for chained positions), so entries sharing a hash (one
  // key's, or keys that collide) cost no longer probe runs, and one leaves its chain at once.
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t head = kNone;  // kNone: an empty slot
    // More than one position: the chain is read past the head (a lookup of a lone entry touches its slot only).
    bool chained = false;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::uint32_t kUnfiled = UINT32_MAX - 1;  // in next_: the position is filed under no hash
  static constexpr std::size_t kNotFound = SIZE_MAX;
  std::size_t home(std::uint64_t hash) const {
    // Fibonacci hashing: the high bits of the product, so keys that differ only in low bits spread too.
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  // The slot of `hash`, or kNotFound.
  std::size_t find(std::uint64_t hash) const {
    if (slots_.empty()) return kNotFound;
    const std::size_t i = probe(hash);
    return slots_[i].head == kNone ? kNotFound : i;
  }
  // The slot of `hash`, or the empty slot that ends its run. The table is not empty.
  std::size_t probe(std::uint64_t hash) const {
    std::size_t i = home(hash);
    for (; slots_[i].head != kNone; i = (i + 1) & mask_) {
      ++probes_;
      if (slots_[i].hash == hash) return i;
    }
    return i;
  }
  void rehash(std::size_t capacity);
  void eraseSlot(std::size_t i);
  // Room in the chain arrays for `position`, filed under `hash`.
  void chain(std::uint32_t position, std::uint64_t hash);

  static inline thread_local std::uint64_t probes_ = 0;

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t hashes_ = 0;  // slots in use
  std::size_t size_ = 0;    // entries
  // By chained position: the next and previous positions of its chain (kNone at its ends; next_ kUnfiled when in
  // no chain), and the hash it is filed under.
  std::vector<std::uint32_t> next_, prev_;
  std::vector<std::uint64_t> filedUnder_;
};

}  // namespace ulvi
