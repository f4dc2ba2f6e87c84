#include "ulvi_common/data/sharedpref/local_cache_boxes.h"

#include <gtest/gtest.h>

#include "base/storage/box_store.h"
#include "tests/base/storage/storage_test_util.h"

namespace ulvi {
namespace {

using CacheBoxes = tevra::test::TempDirTest;

// The wipe empties only boxes this process opened, and never creates one.
TEST_F(CacheBoxes, OnlyOpenBoxesAreSeenAndEmptied) {
  auto store = std::make_shared<base::storage::BoxStore>(dir() / "boxes.db");
  store->openBox("fleet_cache_box").put("org", 1);
  BoxStoreCacheBoxes boxes(store);

  EXPECT_TRUE(boxes.isBoxOpen("fleet_cache_box"));
  EXPECT_FALSE(boxes.isBoxOpen("alert_cache_box"));
  boxes.clearBox("fleet_cache_box");
  boxes.clearBox("alert_cache_box");
  EXPECT_EQ(store->openBox("fleet_cache_box").size(), 0u);
  EXPECT_FALSE(store->isBoxOpen("alert_cache_box"));
  EXPECT_FALSE(BoxStoreCacheBoxes(nullptr).isBoxOpen("fleet_cache_box"));
}

}  // namespace
}  // namespace ulvi
