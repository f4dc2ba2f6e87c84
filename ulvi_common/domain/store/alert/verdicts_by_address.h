#pragma once

// VerdictsByAddress: a yes or no per address, worked out once. The alert views ask it about the texts alerts
// share (one copy of each room, unit, organization and status name, see ObservableAlert), so one address is one
// text and 100,000 alerts ask about some 2,000 of them. Open addressing over a power-of-two table: a node-based
// map's lookups were most of a view's time at 100,000 alerts.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ulvi {

class VerdictsByAddress {
 public:
  VerdictsByAddress() : slots_(256) {}

  // The verdict for `key`, from `test()` the first time.
  template <class Test>
  bool of(const void* key, Test&& test) {
    std::size_t i = slotOf(key);
    while (slots_[i].key != nullptr) {
      if (slots_[i].key == key) return slots_[i].verdict;
      i = (i + 1) & (slots_.size() - 1);
    }
    const bool verdict = test();
    put(i, key, verdict);
    return verdict;
  }
  // True the first time `key` is asked about.
  bool firstTime(const void* key) {
    std::size_t i = slotOf(key);
    while (slots_[i].key != nullptr) {
      if (slots_[i].key == key) return false;
      i = (i + 1) & (slots_.size() - 1);
    }
    put(i, key, true);
    return true;
  }

 private:
  struct Slot {
    const void* key = nullptr;
    bool verdict = false;
  };
  std::size_t slotOf(const void* key) const {
    // Fibonacci hashing of the address; its low bits are alignment.
    const auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
  }
  void put(std::size_t i, const void* key, bool verdict) {
    slots_[i] = {key, verdict};
    if (++used_ * 2 > slots_.size()) grow();
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const auto& s : old)
      if (s.key) {
        std::size_t i = slotOf(s.key);
        while (slots_[i].key != nullptr) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
      }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace ulvi
