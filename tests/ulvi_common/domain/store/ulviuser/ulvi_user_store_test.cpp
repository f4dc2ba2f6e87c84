#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/reaction.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::test {
namespace {

using base::json::Json;

class ULVIUserStoreTest : public ::testing::Test {
 protected:
  static UserPtr user(const Json& map) {
    auto u = std::make_shared<ObservableUlviUser>();
    if (map.contains("oid")) {
      u->setOid(map["oid"].get<std::string>());
      u->setId(map["oid"].get<std::string>());
    }
    u->updateSourceDTOUser("https://open.test", map);
    return u;
  }
  static InvitationPtr invitation(const Json& map) {
    auto i = std::make_shared<ObservableInvitation>();
    i->updateFromApi(map, "openapi");
    return i;
  }

  di::ServiceLocator locator;
  di::ScopedServiceLocator scoped{locator};
  ULVIUserStore store;
};

TEST_F(ULVIUserStoreTest, ActiveInvitationsLeaveOutUsedOnesAndThoseOfExistingUsersInAnyCase) {
  store.users().push_back(user({{"oid", "u1"}, {"email", "Ann@Acme.example"}}));
  store.users().push_back(user({{"oid", "u2"}}));  // without e-mail: matches nothing
  const auto joined = invitation({{"oid", "i1"}, {"email", "ann@ACME.example"}});
  const auto open = invitation({{"oid", "i2"}, {"email", "bob@acme.example"}});
  const auto used = invitation({{"oid", "i3"}, {"email", "carl@acme.example"}, {"isUsed", true}});
  store.updateInvitationsFromSP({joined, open, used});

  EXPECT_EQ(store.activeInvitations(), std::vector<InvitationPtr>{open});
  EXPECT_EQ(store.usedInvitations(), std::vector<InvitationPtr>{used});
  EXPECT_TRUE(store.expiredInvitations().empty());
}

TEST_F(ULVIUserStoreTest, RecentUpdatesReplaceInPlaceByIdentityAndAppendTheRest) {
  const auto ann = user({{"oid", "u1"}, {"username", "ann"}});
  const auto bob = user({{"oid", "u2"}, {"username", "bob"}});
  store.users().push_back(ann);
  store.users().push_back(bob);
  const auto bobAgain = user({{"oid", "other-oid"}, {"username", "bob"}});  // by user name
  const auto carl = user({{"oid", "u3"}, {"username", "carl"}});
  store.updateRecentUsersFromSP({bobAgain, carl});
  EXPECT_EQ(store.users().toVector(), (std::vector<UserPtr>{ann, bobAgain, carl}));

  const auto i1 = invitation({{"oid", "i1"}});
  const auto i2 = invitation({{"oid", "i2"}});
  store.updateInvitationsFromSP({i1, i2});
  const auto i1Again = invitation({{"oid", "i1"}, {"email", "x@y.example"}});
  const auto i3 = invitation({{"oid", "i3"}});
  store.updateRecentInvitationsFromSP({i1Again, i3});
  EXPECT_EQ(store.invitations().toVector(), (std::vector<InvitationPtr>{i1Again, i2, i3}));
  store.updateRecentInvitationsFromSP({});
  EXPECT_EQ(store.invitations().size(), 3u);

  store.SwitchContext();
  EXPECT_TRUE(store.users().empty());
  EXPECT_TRUE(store.invitations().empty());
}

// A user reported again with the same reports stays the held object: the list, and whatever reads it, hears of
// nothing; one whose report changed is replaced.
TEST_F(ULVIUserStoreTest, RecentUpdatesKeepAHeldUserReportedAgainUnchanged) {
  const auto ann = user({{"oid", "u1"}, {"username", "ann"}});
  const auto bob = user({{"oid", "u2"}, {"username", "bob"}});
  store.users().push_back(ann);
  store.users().push_back(bob);
  int heard = 0;
  auto watch =
      base::rx::reaction([&] { return store.users().toVector(); }, [&](const std::vector<UserPtr>&) { ++heard; });
  store.updateRecentUsersFromSP(
      {user({{"oid", "u1"}, {"username", "ann"}}), user({{"oid", "u2"}, {"username", "bob"}})});
  EXPECT_EQ(store.users().toVector(), (std::vector<UserPtr>{ann, bob}));
  EXPECT_EQ(heard, 0);

  const auto bobRenamed = user({{"oid", "u2"}, {"username", "bob"}, {"firstName", "Bob"}});
  store.updateRecentUsersFromSP({user({{"oid", "u1"}, {"username", "ann"}}), bobRenamed});
  EXPECT_EQ(store.users().toVector(), (std::vector<UserPtr>{ann, bobRenamed}));
  EXPECT_EQ(heard, 1);
}

// The merge's index must answer what a scan of the list in order answers: the first held user with either
// identifier, the list as changed by the earlier incoming users, and no identity without an identifier.
TEST_F(ULVIUserStoreTest, RecentUpdatesTakeTheFirstHeldUserWithEitherIdentifierAsTheListStands) {
  const auto ann = user({{"oid", "u1"}, {"username", "ann"}});
  const auto bob = user({{"oid", "u2"}, {"username", "bob"}});
  const auto anon = user(Json::object());
  store.users().push_back(ann);
  store.users().push_back(bob);
  store.users().push_back(anon);
  // Its id is bob's, its name ann's: ann comes first.
  const auto mixed = user({{"oid", "u2"}, {"username", "ann"}});
  // Then bob's id is held twice (mixed and bob): the first, mixed, is replaced.
  const auto bobId = user({{"oid", "u2"}, {"username", "zed"}});
  // ann's name left the list with that replacement: appended.
  const auto annAgain = user({{"oid", "u9"}, {"username", "ann"}});
  const auto anonymous = user(Json::object());
  store.updateRecentUsersFromSP({mixed, bobId, annAgain, anonymous});
  EXPECT_EQ(store.users().toVector(), (std::vector<UserPtr>{bobId, bob, anon, annAgain, anonymous}));
}

// The users a merge replaces are let go on later turns: the list shows the new ones at once.
TEST_F(ULVIUserStoreTest, RecentUpdatesLetTheReplacedUsersGoOnLaterTurns) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::vector<UserPtr> incoming;
  std::vector<std::weak_ptr<ObservableUlviUser>> replaced;
  for (int i = 0; i < 2500; ++i) {
    const std::string oid = "u" + std::to_string(i);
    store.users().push_back(user({{"oid", oid}}));
    replaced.push_back(store.users().peek().back());
    incoming.push_back(user({{"oid", oid}, {"username", "new " + oid}}));
  }
  store.updateRecentUsersFromSP(incoming);
  EXPECT_EQ(store.users().toVector(), incoming);
  auto alive = [&] {
    std::size_t n = 0;
    for (const auto& weak : replaced) n += weak.expired() ? 0 : 1;
    return n;
  };
  EXPECT_EQ(alive(), replaced.size());
  EXPECT_GE(scheduler.runUntilIdle(), 3u);  // a slice a turn
  EXPECT_EQ(alive(), 0u);
}

}  // namespace
}  // namespace ulvi::test

namespace ulvi {
namespace {

// The event streams find the very list the store holds.
TEST(ULVIUserStoreRegistrationTest, TheStreamsReachTheStoresList) {
  di::ServiceLocator locator;
  registerULVIUserStore(locator);
  EXPECT_EQ(&locator.get<syncer::StreamUserListInterface>()->users(), &locator.get<ULVIUserStore>()->users());
}

}  // namespace
}  // namespace ulvi
