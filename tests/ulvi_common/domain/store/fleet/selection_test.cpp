/*
 * Runs a fleet store inside a small fake world and checks which roomsets end up selected, what the
 * selection cache holds, whether the selection counts as explicit and what reaches storage. A test
 * prepares storage, roomsets and logins first, then calls open(), which sets the organization and
 * lets the restore run; later user actions are followed by settle() before their effects are
 * checked. The restore tests plant saved text or a kiosk file, the change tests count writes, and
 * the mode tests look at where a given machine and login may save.
 */
#include <gtest/gtest.h>

#include "base/rx/batch.h"
#include "fleet_fixture.h"

namespace ulvi::test {
namespace {

using Cache = std::map<std::string, bool>;

// Organization "care" with roomsets A, B, C (identifiers rsA, rsB, rsC) and a technical one.
struct SelectionWorld : FleetWorld {
  // The default user has role 5, and the restore tests show all of A, B and C accessible to it.
  // Passing nullptr gives a null Json, which skips the login altogether, so that a test can choose
  // its own user or kiosk session. `care` is already built when this body runs, because default
  // member initializers come before it.
  explicit SelectionWorld(bool linuxKiosk = false,
                          base::json::Json user = {{"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}})
      : FleetWorld(linuxKiosk) {
    if (!user.is_null()) logIn(std::move(user));
    store();
  }
  // Identifiers are the label with "rs" in front, so "Solo" becomes rsSolo, and `rs` is keyed by
  // the label. Stored JSON must use the identifier, while selectedLabels() answers with labels.
  void withRoomsets(std::vector<std::string> labels = {"A", "B", "C"}) {
    for (const auto& l : labels) rs[l] = roomset(*care, "rs" + l, l);
  }
  // Storage contents, failure switches and captures must be in place before this call, because the
  // saved selection is read while it runs.
  void open() {
    store().setOrganizationList({care});  // the roomsets find their parent here
    store().setCurrentOrganization(care);
    settle();
  }
  std::string key() const { return "selected_roomsets_care"; }
  std::shared_ptr<ObservableOrganization> care = org("care");
  std::map<std::string, RoomsetPtr> rs;
};

// Each row gives the raw saved text and the state expected after the restore. The rows with a
// parse error end like "nothing stored": all selected, not explicit, and a cache filled with true.
TEST(FleetStoreSelectionRestore, StoredFormsInSecureStorage) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::vector<std::string> selected;
    bool explicitFlag;
    Cache cache;
    // Defaults to false, so that only the rows expecting the log message need to name it.
    bool parseError = false;
  };
  const Cache all{{"rsA", true}, {"rsB", true}, {"rsC", true}};
  // A roomset missing from the saved cache counts as checked: with rsA true and rsB false, C joins
  // A in the selection, yet the cache keeps its two entries. The "oids" and "list" forms follow
  // the same rule, so ["rsA"] still selects B and C. A missing "explicit" reads as true, whereas
  // valid JSON of another shape, such as 5, is a parse error.
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, {"A", "B", "C"}, false, all},
      {"cache with a new roomset",
       R"({"cache":{"rsA":true,"rsB":false},"explicit":true})",
       {"A", "C"},
       true,
       {{"rsA", true}, {"rsB", false}}},
      {"null cache, not explicit", R"({"cache":null,"explicit":false})", {"A", "B", "C"}, false, all},
      {"null cache, explicit missing", R"({"cache":null})", {"A", "B", "C"}, true, all},
      {"oids", R"({"oids":["rsA"]})", {"A", "B", "C"}, true, {{"rsA", true}}},
      {"list", R"(["rsA"])", {"A", "B", "C"}, true, {{"rsA", true}}},
      {"number", "5", {"A", "B", "C"}, false, all, true},
      {"JSON text", R"("rsA")", {"A", "B", "C"}, false, all, true},
      {"neither member", R"({"other":1})", {"A", "B", "C"}, false, all, true},
      {"wrong value type", R"({"cache":{"rsA":"yes"}})", {"A", "B", "C"}, false, all, true},
      {"not JSON", "{", {"A", "B", "C"}, false, all, true},
  };
  // A new world per row keeps one row's cache, flag and storage from leaking into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionWorld w;
    w.withRoomsets();
    if (c.stored) w.storage->values[w.key()] = *c.stored;
    Capture capture;
    w.open();
    EXPECT_EQ(w.selectedLabels(), c.selected);
    EXPECT_EQ(w.store().hasExplicitRoomsetSelection(), c.explicitFlag);
    // Comparing with a filled optional makes an absent cache fail, instead of passing for an empty
    // one.
    EXPECT_EQ(w.store().roomsetSelectionCache(), std::optional<Cache>(c.cache));
    EXPECT_EQ(capture.hasPrefix("FleetStore: Error parsing saved selection: "), c.parseError);
    EXPECT_FALSE(w.store().isRestoringSelection());
  }
}

// The rights name rsA and rsC only, so B is neither selected nor entered in the cache. Without
// this filter the cache would carry a roomset that the user cannot see.
TEST(FleetStoreSelectionRestore, OnlyAccessibleRoomsetsAreMerged) {
  SelectionWorld w(
      false,
      {{"oid", "u"}, {"role", 2}, {"organizationLabel", "care"}, {"rights", base::json::Json::array({"rsA", "rsC"})}});
  w.withRoomsets();
  w.open();
  EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(w.store().roomsetSelectionCache(), std::optional<Cache>(Cache{{"rsA", true}, {"rsC", true}}));
}

// A read that throws has its own log message, apart from the parse error, but the same fallback.
// The restoring flag has to drop on this path too, or the store would look busy forever.
TEST(FleetStoreSelectionRestore, FailingReadFallsBackToEveryAccessibleRoomset) {
  SelectionWorld w;
  w.withRoomsets();
  w.storage->failReads = true;
  Capture capture;
  w.open();
  EXPECT_TRUE(capture.has("Error restoring selected roomsets"));
  EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(w.store().hasExplicitRoomsetSelection());
  EXPECT_FALSE(w.store().isRestoringSelection());
}

// With a single accessible roomset, a saved false would leave nothing to show, so the restore
// turns it back on and flips its cache entry to true. An uncheck made afterwards by the user has
// to hold.
TEST(FleetStoreSelectionRestore, SingleUncheckedRoomsetIsReselectedOnceUntilTheUserUnchecksIt) {
  SelectionWorld w;
  w.withRoomsets({"Solo"});
  w.storage->values[w.key()] = R"({"cache":{"rsSolo":false},"explicit":true})";
  Capture capture;
  w.open();
  EXPECT_EQ(w.selectedLabels(), std::vector<std::string>{"Solo"});
  EXPECT_TRUE(
      capture.has("🔧 FleetStore: seule unité de soins accessible (\"Solo\") décochée → resélection automatique"));
  EXPECT_EQ(w.store().roomsetSelectionCache()->at("rsSolo"), true);

  w.store().unselectRoomset(w.rs["Solo"]);
  w.settle();
  EXPECT_TRUE(w.selectedLabels().empty());
  // Applies the cache a second time, as a later change of the roomsets could. The entry for rsSolo
  // is false again, and this time the automatic reselection must not fire.
  FleetStoreTestPeer::applyRoomsetSelectionFromCache(w.store(), w.care->roomSets()->peek());
  EXPECT_TRUE(w.selectedLabels().empty());
  EXPECT_TRUE(w.store().hasExplicitRoomsetSelection());
}

// When the organization has no roomsets yet, the restore builds no cache and waits. The second
// block checks that leaving the organization cancels that wait.
TEST(FleetStoreSelectionRestore, DeferredApplyWaitsForRoomsetsAndIsDisarmedBySwitchingAway) {
  {
    SelectionWorld w;
    w.open();  // no roomsets yet
    EXPECT_TRUE(w.selectedLabels().empty());
    EXPECT_FALSE(w.store().roomsetSelectionCache());
    // Both roomsets arrive in one action, so the waiting restore sees A and B together. No
    // settle() follows, which means that the selection must be up to date as soon as the action
    // ends.
    base::rx::runInAction([&] { w.withRoomsets({"A", "B"}); });
    EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "B"}));
  }
  {
    SelectionWorld w;
    w.open();
    auto other = w.org("other");
    w.store().setCurrentOrganization(other);
    w.settle();
    base::rx::runInAction([&] { w.withRoomsets({"A"}); });
    EXPECT_TRUE(w.selectedLabels().empty());  // the roomsets of "care" are not merged into "other"
  }
}

TEST(FleetStoreSelectionChanges, UnselectFromTheAllStateMakesAnExplicitSelectionAndSavesOnce) {
  SelectionWorld w;
  w.withRoomsets();
  w.open();
  // Back to the "all" state: nothing selected, not explicit.
  base::rx::runInAction(
      [&] { const_cast<base::rx::ObservableSet<RoomsetPtr>&>(w.store().selectedRoomsets()).clear(); });
  // An empty, non-explicit selection stands for "all". Had the flag been true, the same empty set
  // would mean that the user unchecked everything, and the next step would test another case.
  ASSERT_FALSE(w.store().hasExplicitRoomsetSelection());
  // Taken as a baseline because opening may already have written; the checks below count only from
  // here.
  const int writes = w.storage->writes;

  // Starting from "all", removing B must first spell out the full set and then drop B, leaving A
  // and C. Removing from the literally empty set would leave nothing selected.
  w.store().unselectRoomset(w.rs["B"]);
  w.settle();
  EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(w.store().hasExplicitRoomsetSelection());
  EXPECT_EQ(w.store().roomsetSelectionCache(),
            std::optional<Cache>(Cache{{"rsA", true}, {"rsB", false}, {"rsC", true}}));
  EXPECT_EQ(w.storage->writes, writes + 1);
  // Both sides are parsed, so key order and spacing in the saved text do not matter.
  EXPECT_EQ(base::json::Json::parse(w.storage->values[w.key()]),
            base::json::Json::parse(R"({"cache":{"rsA":true,"rsB":false,"rsC":true},"explicit":true})"));

  // Unselecting what is not selected changes and saves nothing.
  w.store().unselectRoomset(w.rs["B"]);
  w.settle();
  EXPECT_EQ(w.storage->writes, writes + 1);
  EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "C"}));

  // A technical roomset is never selected.
  auto spare = w.roomset(*w.care, "rsS", "_spare");
  w.store().selectRoomset(spare);
  w.settle();
  EXPECT_EQ(w.storage->writes, writes + 1);

  // Selecting marks the cache and saves; a later restore of the organization gives the same selection.
  w.store().selectRoomset(w.rs["B"]);
  w.settle();
  EXPECT_EQ(w.storage->writes, writes + 2);
  w.store().unselectRoomset(w.rs["C"]);
  w.settle();
  // Leaves and comes back without a settle() in between, so the last switch must win. B was
  // checked and C unchecked just before, which gives A and B; the technical roomset still belongs
  // to `care` but does not appear.
  w.store().setCurrentOrganization(w.org("other"));
  w.store().setCurrentOrganization(w.care);
  w.settle();
  EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(w.store().hasExplicitRoomsetSelection());
}

TEST(FleetStoreSelectionChanges, FailingSaveKeepsTheSelectionInMemory) {
  SelectionWorld w;
  w.withRoomsets();
  w.open();
  // Switched on after open(), so that the restore works and only the save caused by the unselect
  // fails.
  w.storage->failWrites = true;
  Capture capture;
  w.store().unselectRoomset(w.rs["A"]);
  w.settle();
  EXPECT_TRUE(capture.has("Error saving selected roomsets"));
  EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"B", "C"}));
}

// Kiosk-only needs a kiosk session and no user above role 0: role 4 beside the kiosk gives false,
// role 0 gives true. Secure storage is used on a desktop whoever is logged in, but on a kiosk
// machine only with such a user.
TEST(FleetStoreSelectionModes, StorageModePerMachineAndLogin) {
  struct Case {
    const char* name;
    bool linuxKiosk;
    std::optional<int> userRole;
    bool kiosk;
    bool kioskOnly;
    bool secure;
  };
  const std::vector<Case> cases = {
      {"desktop, nobody", false, std::nullopt, false, false, true},
      {"desktop, nurse", false, 2, false, false, true},
      {"kiosk machine, admin on the kiosk", true, 4, true, false, true},
      {"kiosk machine, kiosk account only", true, std::nullopt, true, true, false},
      {"kiosk machine, role-0 login on the kiosk", true, 0, true, true, false},
      {"kiosk machine, nobody", true, std::nullopt, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionWorld w(c.linuxKiosk, nullptr);
    if (c.userRole) w.logIn({{"oid", "u"}, {"role", *c.userRole}, {"organizationLabel", "care"}});
    if (c.kiosk) w.logInKiosk("care");
    EXPECT_EQ(FleetStoreTestPeer::isKioskOnlyMode(w.store()), c.kioskOnly);
    EXPECT_EQ(FleetStoreTestPeer::shouldUseSecureStorage(w.store()), c.secure);
  }

  // With neither, nothing is read or written and every roomset is shown.
  SelectionWorld w(true, nullptr);
  w.logInKiosk("care");
  // Drops the kiosk session again, leaving a kiosk machine with no login of either kind, so the
  // selection below must not create a key in secure storage.
  w.session->kiosk.set(nullptr);
  w.store().setCurrentOrganization(w.care);
  w.settle();
  w.store().selectRoomset(w.roomset(*w.care, "rsA", "A"));
  w.settle();
  EXPECT_EQ(w.storage->values.count(w.key()), 0u);
}

// On a kiosk-only login the selection comes from a file that carries an organization label. A
// matching label makes its map the cache, with explicit set; any other label makes the file
// obsolete.
TEST(FleetStoreSelectionKiosk, FileOfTheOrganizationGivesTheCacheAndAnObsoleteOneIsDeleted) {
  {
    SelectionWorld w(true, nullptr);
    w.logInKiosk("care");
    w.withRoomsets();
    w.kioskFile->exists = true;
    w.kioskFile->label = "care";
    w.kioskFile->map = Cache{{"rsA", true}, {"rsB", false}, {"rsC", true}};
    w.open();
    EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(w.store().hasExplicitRoomsetSelection());
    EXPECT_EQ(w.storage->values.count(w.key()), 0u);  // kiosk-only: the selection stays out of secure storage
  }
  {
    SelectionWorld w(true, nullptr);
    w.logInKiosk("care");
    w.withRoomsets();
    w.kioskFile->exists = true;
    w.kioskFile->label = "elsewhere";
    // If this map were applied despite the foreign label, A would be missing from the selection,
    // so the full A, B, C below proves that it was ignored.
    w.kioskFile->map = Cache{{"rsA", false}};
    w.open();
    EXPECT_EQ(w.kioskFile->deletes, 1);
    EXPECT_EQ(w.selectedLabels(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(w.store().hasExplicitRoomsetSelection());
  }
}

}  // namespace
}  // namespace ulvi::test
