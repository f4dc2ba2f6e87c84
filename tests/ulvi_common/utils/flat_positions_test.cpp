#include "ulvi_common/utils/flat_positions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ulvi::test {
namespace {

std::set<std::uint32_t> positionsOf(const FlatPositions& table, std::uint64_t hash) {
  std::set<std::uint32_t> out;
  table.forEach(hash, [&](std::uint32_t p) { EXPECT_TRUE(out.insert(p).second) << "position " << p << " twice"; });
  return out;
}

// Against a plain map, through growth from empty and removals inside long runs of one hash and across the
// table's end: every entry held stays reachable under its hash, and nothing removed is left.
TEST(FlatPositions, HoldsWhatAMapHoldsThroughGrowthAndRemovals) {
  FlatPositions table;
  std::map<std::uint64_t, std::set<std::uint32_t>> model;
  // Few hashes, so runs are long; large ones, whose homes fall anywhere (the table's last slots too).
  auto hashOf = [](std::uint32_t k) { return (k % 23) * 0x9E3779B97F4A7C15ULL + (k % 23 == 5 ? 0 : k % 2); };
  auto check = [&] {
    std::size_t size = 0;
    for (const auto& [hash, positions] : model) {
      EXPECT_EQ(positionsOf(table, hash), positions) << "hash " << hash;
      size += positions.size();
    }
    EXPECT_EQ(table.size(), size);
  };
  for (std::uint32_t k = 0; k < 700; ++k) {
    table.insert(hashOf(k), k);
    model[hashOf(k)].insert(k);
  }
  check();
  // Every third, then some that are not held (nothing happens), then inserted again at other positions.
  for (std::uint32_t k = 0; k < 700; k += 3) {
    table.erase(hashOf(k), k);
    model[hashOf(k)].erase(k);
  }
  table.erase(hashOf(1), 2);  // a held position under another hash
  table.erase(12345, 1);
  check();
  for (std::uint32_t k = 0; k < 700; k += 6) {
    table.insert(hashOf(k), k + 1000);
    model[hashOf(k)].insert(k + 1000);
  }
  check();
  for (auto& [hash, positions] : model) {
    for (const std::uint32_t p : positions) table.erase(hash, p);
    positions.clear();
    check();
  }
  EXPECT_EQ(table.size(), 0u);
  EXPECT_TRUE(positionsOf(FlatPositions(), 7).empty());
}

}  // namespace
}  // namespace ulvi::test
