// The care units list and the add care unit record, headless: the search and the stock units, the units
// deleted through the store (by either identifier), the name rules and what a creation sends.
#include "tevra/presentation/features/admin/care_units/store/care_units_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "tevra/presentation/features/admin/care_units/store/add_care_unit_store.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace tevra::admin::care_units {
namespace {

using ulvi::test::kLogistic;

struct World : ulvi::test::ModelWorld {
  // A unit whose record carries `label` (none: no label) and the server's id `serverId`.
  RoomsetPtr unit(const std::string& oid, std::optional<std::string> label, std::string serverId = {}) {
    auto rs = std::make_shared<ulvi::ObservableRoomset>();
    rs->setOid(oid);
    rs->setOrganizationLabel("home");
    ulvicore::Roomset record;
    record.label = std::move(label);
    record.oid = serverId.empty() ? oid : serverId;
    rs->SourceDTO_Roomset().set(kLogistic, record);
    return rs;
  }
  std::vector<std::string> labels(const std::vector<RoomsetPtr>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(careUnitDisplayName(*r));
    return out;
  }
};

TEST(CareUnitsFilter, SearchAndStockUnits) {
  World w;
  const std::vector<RoomsetPtr> all{w.unit("a", "Aile Nord"), w.unit("b", "_Stock"), w.unit("c", std::nullopt),
                                    w.unit("d", "Unité Iris"), w.unit("e", "aile sud")};
  // The order of the organization's list; the stock unit stays in the store's list but is never shown.
  EXPECT_EQ(w.labels(shownCareUnits(filterRoomsets(all, ""))),
            (std::vector<std::string>{"Aile Nord", "c", "Unité Iris", "aile sud"}));
  EXPECT_EQ(w.labels(filterRoomsets(all, "")).size(), 5u);
  struct Case {
    std::string query;
    std::vector<std::string> shown;
  };
  for (const auto& c : std::vector<Case>{{"AILE", {"Aile Nord", "aile sud"}},
                                         {"UNITÉ", {"Unité Iris"}},  // case folding beyond ASCII
                                         {"ord", {"Aile Nord"}},     // inside a word
                                         {" aile", {}},              // not trimmed
                                         {"_", {}},                  // the stock unit, found but hidden
                                         {"c", {}}}) {               // an unlabelled unit goes with any query
    SCOPED_TRACE(c.query);
    EXPECT_EQ(w.labels(shownCareUnits(filterRoomsets(all, c.query))), c.shown);
  }
}

TEST(CareUnitsStore, FollowsTheListAndKeepsADeletedUnitOutByEitherIdentifier) {
  World w;
  base::async::ManualScheduler scheduler;
  std::shared_ptr<ulvi::RoomsetList> list;  // none: no current organization
  auto nord = w.unit("local-nord", "Aile Nord", "srv-nord");
  auto sud = w.unit("local-sud", "Aile Sud", "srv-sud");
  base::rx::Observable<std::shared_ptr<ulvi::RoomsetList>> current{nullptr};
  CareUnitDeletion answer = CareUnitDeletion::holdsRooms;
  std::vector<std::string> sent;
  CareUnitsStoreServices s;
  s.roomsets = [&] { return current.get(); };
  s.deleteRoomset = [&](std::string id) -> base::async::Task<CareUnitDeletion> {
    sent.push_back(id);
    co_return answer;
  };
  CareUnitsStore store(s);
  auto listed = [&] { return w.labels(store.filteredRoomsets().peek()); };
  store.initialize();
  EXPECT_TRUE(listed().empty());
  current.set(std::make_shared<ulvi::RoomsetList>(std::vector<RoomsetPtr>{nord, sud}));
  EXPECT_EQ(listed(), (std::vector<std::string>{"Aile Nord", "Aile Sud"}));
  store.setSearchQuery("sud");
  EXPECT_EQ(listed(), (std::vector<std::string>{"Aile Sud"}));
  store.setSearchQuery("");

  int successes = 0;
  std::vector<std::string> failures;  // the keys each failure asks to show
  auto failed = [&](const std::string& key) { failures.push_back(key); };
  tevra::test::drive(scheduler, store.deleteRoomset(
                                    failed, [&] { ++successes; }, sud));
  EXPECT_EQ(sent, (std::vector<std::string>{"srv-sud"}));  // the server's id first
  // A unit that still holds rooms says so; another failure was shown by the use case already.
  answer = CareUnitDeletion::failed;
  tevra::test::drive(scheduler, store.deleteRoomset(
                                    failed, [&] { ++successes; }, sud));
  EXPECT_EQ(failures, (std::vector<std::string>{"tevra.care_unit.cannot_delete_with_rooms_remove_first", ""}));
  EXPECT_EQ(listed(), (std::vector<std::string>{"Aile Nord", "Aile Sud"}));  // refused: kept
  EXPECT_FALSE(store.isLoading());
  answer = CareUnitDeletion::deleted;
  tevra::test::drive(scheduler, store.deleteRoomset(
                                    failed, [&] { ++successes; }, sud));
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Aile Nord"}));
  // A later sync still reporting it, under either identifier, changes nothing.
  current.peek()->push_back(w.unit("local-sud", "Aile Sud", "other"));
  current.peek()->push_back(w.unit("other", "Aile Sud", "srv-sud"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"Aile Nord"}));
  store.dispose();
  current.peek()->push_back(w.unit("f", "Unité Lys"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"Aile Nord"}));  // no longer followed
}

TEST(AddCareUnitStore, NameRulesAndWhatACreationSends) {
  base::async::ManualScheduler scheduler;
  std::optional<ulvi::usecase::RoomsetCreateData> sent;
  bool maker = false;
  AddCareUnitStoreServices s;
  s.organizationLabel = [] { return std::string("tilleuls"); };
  s.isMakerAdmin = [&] { return maker; };
  s.zoneNames = [] { return std::vector<std::string>{"Europe/Brussels", "Europe/Paris"}; };
  s.create = [&](ulvi::usecase::RoomsetCreateData d) -> base::async::Task<bool> {
    sent = std::move(d);
    co_return true;
  };
  AddCareUnitStore store(s);
  store.initialize();
  EXPECT_EQ(store.timezones().size(), 2u);
  struct Case {
    std::string name;
    bool maker;
    bool canSave;
    std::optional<std::string> error;
  };
  for (const auto& c : std::vector<Case>{{"", false, false, std::nullopt},
                                         {"   ", false, false, std::nullopt},
                                         {"Unité Lys", false, true, std::nullopt},
                                         {" _Stock", false, false, "tevra.care_unit_name_stock_prefix"},
                                         {"_Stock", true, true, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    maker = c.maker;
    store.setLabel(c.name);
    EXPECT_EQ(store.canSave(), c.canSave);
    EXPECT_EQ(store.nameError(), c.error);
  }
  maker = false;
  store.setLabel("  Unité Lotus ");
  store.setFeatureCloseFollowUpEnabled(false);
  EXPECT_TRUE(tevra::test::drive(scheduler, store.createRoomset()));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->label, "Unité Lotus");
  EXPECT_EQ(sent->timezone, std::nullopt);  // no zone picked: none sent
  EXPECT_EQ(sent->organizationLabel, "tilleuls");
  EXPECT_EQ(sent->featureCloseFollowUpEnabled, false);
  EXPECT_EQ(sent->featureCloseFollowUpAlways, true);  // kept while its switch is hidden
  EXPECT_EQ(sent->featureBedexitEnabled, true);
  EXPECT_EQ(sent->featureLongTermMissingEnabled, true);
  store.setTimezone("Europe/Paris");
  tevra::test::drive(scheduler, store.createRoomset());
  EXPECT_EQ(sent->timezone, std::optional<std::string>("Europe/Paris"));
  // A panel that goes after the next one opened leaves the next one's record alone.
  const int first = store.initialize();
  const int second = store.initialize();
  store.setLabel("Unité Lys");
  store.endOpening(first);
  EXPECT_TRUE(store.canSave());
  store.endOpening(second);
  EXPECT_FALSE(store.createdRoomset());
  EXPECT_TRUE(store.timezones().empty());
  EXPECT_FALSE(store.canSave());
}

}  // namespace
}  // namespace tevra::admin::care_units
