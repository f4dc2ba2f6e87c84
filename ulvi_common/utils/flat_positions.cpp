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

struct KeyHashSeed {
  std::array<unsigned char, crypto_shorthash_KEYBYTES> key{};
  std::uint64_t first = 0, second = 0;  // for numbers
};

KeyHashSeed seedFrom(std::uint64_t seed) {
  KeyHashSeed s;
  const std::uint64_t a = mixedKeyHash(seed), b = mixedKeyHash(seed + 0x9E3779B97F4A7C15ULL);
  static_assert(crypto_shorthash_KEYBYTES == 16);
  std::memcpy(s.key.data(), &a, 8);
  std::memcpy(s.key.data() + 8, &b, 8);
  s.first = mixedKeyHash(seed + 2 * 0x9E3779B97F4A7C15ULL);
  s.second = mixedKeyHash(seed + 3 * 0x9E3779B97F4A7C15ULL);
  return s;
}

KeyHashSeed& keyHashSeed() {
  static KeyHashSeed seed = [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    KeyHashSeed s;
    randombytes_buf(s.key.data(), s.key.size());
    randombytes_buf(&s.first, sizeof s.first);
    randombytes_buf(&s.second, sizeof s.second);
    return s;
  }();
  return seed;
}

// At most 70 % full: linear probing's runs stay short.
std::size_t capacityFor(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(16, count * 10 / 7 + 1)); }

}  // namespace

std::uint64_t textKeyHash(std::string_view text) {
  const KeyHashSeed& seed = keyHashSeed();
  std::array<unsigned char, crypto_shorthash_BYTES> out;
  static_assert(crypto_shorthash_BYTES == 8);
  crypto_shorthash(out.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), seed.key.data());
  std::uint64_t h;
  std::memcpy(&h, out.data(), sizeof h);
  return h;
}

std::uint64_t numberKeyHash(std::uint64_t x) {
  const KeyHashSeed& seed = keyHashSeed();
  return mixedKeyHash(mixedKeyHash(x + seed.first) ^ seed.second);
}

void setKeyHashSeed(std::uint64_t seed) { keyHashSeed() = seedFrom(seed); }

void FlatPositions::reserve(std::size_t count) {
  const std::size_t capacity = capacityFor(count);
  if (capacity > slots_.size()) rehash(capacity);
  next_.reserve(count);
  prev_.reserve(count);
  filedUnder_.reserve(count);
}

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

void FlatPositions::insert(std::uint64_t hash, std::uint32_t position) {
  if (next_.size() <= position) {
    next_.resize(position + 1, kUnfiled);
    prev_.resize(position + 1, kNone);
    filedUnder_.resize(position + 1, 0);
  }
  if (next_[position] != kUnfiled) erase(filedUnder_[position], position);
  std::size_t i = find(hash);
  if (i == kNotFound) {
    if (capacityFor(hashes_ + 1) > slots_.size()) rehash(std::max(capacityFor(hashes_ + 1), slots_.size() * 2));
    i = home(hash);
    for (; slots_[i].head != kNone; i = (i + 1) & mask_) ++probes_;
    slots_[i].hash = hash;
    ++hashes_;
  }
  // First in its chain.
  const std::uint32_t head = slots_[i].head;
  next_[position] = head;
  prev_[position] = kNone;
  if (head != kNone) prev_[head] = position;
  slots_[i].head = position;
  filedUnder_[position] = hash;
  ++size_;
}

void FlatPositions::erase(std::uint64_t hash, std::uint32_t position) {
  if (position >= next_.size() || next_[position] == kUnfiled || filedUnder_[position] != hash) return;
  const std::size_t i = find(hash);
  const std::uint32_t next = next_[position];
  const std::uint32_t prev = prev_[position];
  if (prev != kNone) {
    next_[prev] = next;
  } else {
    slots_[i].head = next;
  }
  if (next != kNone) prev_[next] = prev;
  next_[position] = kUnfiled;
  prev_[position] = kNone;
  --size_;
  if (slots_[i].head == kNone) eraseSlot(i);
}

void FlatPositions::eraseSlot(std::size_t i) {
  // Backward shift: each later slot of the run whose home is not between the hole and itself moves into the hole,
  // so every slot stays reachable from its home without tombstones.
  for (std::size_t j = (i + 1) & mask_; slots_[j].head != kNone; j = (j + 1) & mask_) {
    const std::size_t k = home(slots_[j].hash);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --hashes_;
}

}  // namespace ulvi
