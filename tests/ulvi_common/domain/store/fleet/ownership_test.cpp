#include <gtest/gtest.h>

#include "base/rx/batch.h"
#include "fleet_fixture.h"

namespace ulvi::test {
namespace {

// The store owns its organizations' roomsets and rooms, and they read it back: that link must not keep
// the store alive once its owners let go.
TEST(FleetStoreOwnership, StoreThatHeldRecordsIsFreedAndItsRecordsOutliveItSafely) {
  FleetWorld w;
  w.logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}});
  auto care = w.org("care");
  w.store();
  auto rs = w.roomset(*care, "rsA", "A");
  auto room = w.room(*care, rs.get(), "a1", 1);
  base::rx::runInAction(
      [&] { const_cast<base::rx::ObservableList<OrganizationPtr>&>(w.store().organizationList()).push_back(care); });
  w.store().setCurrentOrganization(care);
  w.settle();
  ASSERT_EQ(room->roomset(), rs);
  ASSERT_EQ(rs->parentOrg(), care);

  std::weak_ptr<FleetStore> weak = w.store_;
  w.locator.unregister<FleetStoreInterface>();
  w.store_.reset();
  EXPECT_TRUE(weak.expired());
  // The records the test still holds find no store any more, and say so instead of failing.
  EXPECT_EQ(rs->fleetStore(), nullptr);
  EXPECT_EQ(rs->parentOrg(), nullptr);
  EXPECT_EQ(room->roomset(), nullptr);
  EXPECT_FALSE(room->bedExit_currentlyActive());
}

}  // namespace
}  // namespace ulvi::test
