#include "ulvi_common/utils/flat_positions.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace ulvi {
namespace {

// At most 70 % full: linear probing's runs stay short.
std::size_t capacityFor(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(16, count * 10 / 7 + 1)); }

}  // namespace

void FlatPositions::reserve(std::size_t count) {
  const std::size_t capacity = capacityFor(count);
  if (capacity > slots_.size()) rehash(capacity);
}

void FlatPositions::rehash(std::size_t capacity) {
  std::vector<Slot> old(capacity);
  old.swap(slots_);
  mask_ = capacity - 1;
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
  for (const Slot& s : old) {
    if (s.position == kEmpty) continue;
    std::size_t i = home(s.hash);
    while (slots_[i].position != kEmpty) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

void FlatPositions::insert(std::uint64_t hash, std::uint32_t position) {
  if (capacityFor(size_ + 1) > slots_.size()) rehash(std::max(capacityFor(size_ + 1), slots_.size() * 2));
  std::size_t i = home(hash);
  while (slots_[i].position != kEmpty) i = (i + 1) & mask_;
  slots_[i] = Slot{hash, position};
  ++size_;
}

void FlatPositions::erase(std::uint64_t hash, std::uint32_t position) {
  if (slots_.empty()) return;
  std::size_t i = home(hash);
  while (slots_[i].position != kEmpty && !(slots_[i].hash == hash && slots_[i].position == position))
    i = (i + 1) & mask_;
  if (slots_[i].position == kEmpty) return;
  // Backward shift: each later entry of the run whose home is not between the hole and itself moves into the
  // hole, so every entry stays reachable from its home without tombstones.
  for (std::size_t j = (i + 1) & mask_; slots_[j].position != kEmpty; j = (j + 1) & mask_) {
    const std::size_t k = home(slots_[j].hash);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --size_;
}

}  // namespace ulvi
