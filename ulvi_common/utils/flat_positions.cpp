/*
 * Fills, grows and empties the flat hash table, and makes the seed behind the key hashes. A slot
 * holds either a lone position or the head of a doubly linked chain whose links sit in arrays
 * indexed by position: insert() turns the first form into the second when a hash comes again, and
 * erase() turns it back when one position is left. Growing moves slots only, so the chains survive
 * it untouched. Slots store finished hashes, so the seed must not change while a table is in use.
 */
#include "ulvi_common/utils/flat_positions.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ulvi {
namespace {

detail::KeyHashSeed seedFrom(std::uint64_t seed) {
  detail::KeyHashSeed s{};
  const std::uint64_t a = mixedKeyHash(seed), b = mixedKeyHash(seed + 0x9E3779B97F4A7C15ULL);
  std::memcpy(s.text, &a, 8);
  std::memcpy(s.text + 8, &b, 8);
  s.first = mixedKeyHash(seed + 2 * 0x9E3779B97F4A7C15ULL);
  s.second = mixedKeyHash(seed + 3 * 0x9E3779B97F4A7C15ULL);
  return s;
}

detail::KeyHashSeed randomSeed() {
  // A result of 1 means the library was already initialised; only a negative one is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  detail::KeyHashSeed s{};
  randombytes_buf(s.text, sizeof s.text);
  randombytes_buf(&s.first, sizeof s.first);
  randombytes_buf(&s.second, sizeof s.second);
  return s;
}

static_assert(crypto_shorthash_KEYBYTES == sizeof(detail::KeyHashSeed::text));
static_assert(crypto_shorthash_BYTES == sizeof(std::uint64_t));

// At most 70 % full: linear probing's runs stay short.
std::size_t capacityFor(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(16, count * 10 / 7 + 1)); }

}  // namespace

namespace detail {
// Runs during static initialisation, where no handler can catch a throw from randomSeed(): it ends
// the process through std::terminate.
KeyHashSeed keyHashSeed = randomSeed();
}  // namespace detail

std::uint64_t textKeyHash(std::string_view text) {
  std::uint64_t h;
  crypto_shorthash(reinterpret_cast<unsigned char*>(&h), reinterpret_cast<const unsigned char*>(text.data()),
                   text.size(), detail::keyHashSeed.text);
  return h;
}

void setKeyHashSeed(std::uint64_t seed) { detail::keyHashSeed = seedFrom(seed); }

void FlatPositions::reserve(std::size_t count) {
  const std::size_t capacity = capacityFor(count);
  if (capacity > slots_.size()) rehash(capacity);
}

// `capacity` must be a power of two, as mask_ and shift_ derive from it: 16 gives mask 15 and
// shift 60, so home() yields 0 to 15.
void FlatPositions::rehash(std::size_t capacity) {
  std::vector<Slot> old(capacity);
  old.swap(slots_);
  mask_ = capacity - 1;
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
  for (const Slot& s : old) {
    if (s.head == kNone) continue;
    std::size_t i = home(s.hash);
    while (slots_[i].head != kNone) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

void FlatPositions::chain(std::uint32_t position, std::uint64_t hash) {
  if (next_.size() <= position) {
    // Grown by halves at least, not a position at a time.
    const std::size_t n = std::max<std::size_t>(position + 1, next_.size() + next_.size() / 2);
    next_.resize(n, kUnfiled);
    prev_.resize(n, kNone);
    filedUnder_.resize(n, 0);
  }
  filedUnder_[position] = hash;
}

void FlatPositions::insert(std::uint64_t hash, std::uint32_t position) {
  // Done before probing, because a rehash would leave the slot reference dangling. 16 slots take
  // 11 hashes (11 * 10 / 7 + 1 = 16); a twelfth asks for 18, rounded up to 32.
  if (capacityFor(hashes_ + 1) > slots_.size()) rehash(std::max(capacityFor(hashes_ + 1), slots_.size() * 2));
  Slot& slot = slots_[probe(hash)];
  ++size_;
  if (slot.head == kNone) {
    slot = Slot{hash, position, false};
    ++hashes_;
    return;
  }
  // First in the chain, the lone position before it becoming its tail.
  const std::uint32_t head = slot.head;
  if (!slot.chained) {
    chain(head, hash);
    next_[head] = kNone;
    prev_[head] = kNone;
    slot.chained = true;
  }
  chain(position, hash);
  next_[position] = head;
  prev_[position] = kNone;
  prev_[head] = position;
  slot.head = position;
}

void FlatPositions::erase(std::uint64_t hash, std::uint32_t position) {
  const std::size_t i = find(hash);
  if (i == kNotFound) return;
  Slot& slot = slots_[i];
  if (!slot.chained) {
    if (slot.head != position) return;
    --size_;
    eraseSlot(i);
    return;
  }
  // The position may be linked in another hash's chain; filedUnder_ tells, and without it that
  // chain would be cut and this slot's count of entries spoiled.
  if (position >= next_.size() || next_[position] == kUnfiled || filedUnder_[position] != hash) return;
  const std::uint32_t next = next_[position];
  const std::uint32_t prev = prev_[position];
  if (prev != kNone) {
    next_[prev] = next;
  } else {
    slot.head = next;
  }
  if (next != kNone) prev_[next] = prev;
  next_[position] = kUnfiled;
  prev_[position] = kNone;
  --size_;
  // One left: a lone position again.
  if (next_[slot.head] == kNone) {
    next_[slot.head] = kUnfiled;
    slot.chained = false;
  }
}

void FlatPositions::eraseSlot(std::size_t i) {
  // Backward shift: each later slot of the run whose home is not between the hole and itself moves into the hole,
  // so every slot stays reachable from its home without tombstones.
  for (std::size_t j = (i + 1) & mask_; slots_[j].head != kNone; j = (j + 1) & mask_) {
    const std::size_t k = home(slots_[j].hash);
    // With the hole at 2 and a slot at 4, home 3 stays and home 2 moves. The second form is for a
    // run that wraps: hole 15, slot 1, home 0 stays, home 15 moves.
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --hashes_;
}

}  // namespace ulvi
