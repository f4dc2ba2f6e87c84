// The last-opened map in real preferences, the statistics list, and the stock hydrator over a fake fleet and
// a fake core-server fleet syncer.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/support/drive.h"
#include "ulvi_common/api/syncer/interfaces/admin_roomsets_fetcher_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/services/organization/organization_analytics_service.h"
#include "ulvi_common/services/organization/organization_stats_service.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"
#include "ulvi_common/utils/local_iso_time.h"

namespace ulvi {
namespace {

using base::json::Json;
using Outcome = syncer::AdminRoomsetsFetcherInterface::Outcome;

// Runs the services against a real preferences file and in-memory fakes, on a scheduler and a
// clock that the tests control. A test builds a service, passes its tasks to run(), then checks
// the returned value and the state left in the file or the fake. Opening the preferences again
// from the same path plays the part of a restart. The hydrator tests extend this fixture with a
// shared fleet list and a syncer that can be put in place after the hydrator is built.
class OrganizationServicesTest : public tevra::test::TempDirTest {
 protected:
  std::filesystem::path path() const { return dir() / "shared_preferences.json"; }
  template <class T>
  decltype(auto) run(base::async::Task<T> task) {
    // The task is moved into the driver, so a task held in a variable has to be handed over with
    // std::move and cannot be run twice.
    return tevra::test::drive(scheduler_, std::move(task));
  }
  std::shared_ptr<SharedPreferenceHelper> openPreferences() {
    return std::make_shared<SharedPreferenceHelper>(run(SharedPreferenceHelper::openPreferences(path())));
  }
  OrganizationAnalyticsService analytics(std::shared_ptr<SharedPreferenceHelper> prefs) {
    // The lambda holds its own shared_ptr, so a helper passed in as a temporary lives on after
    // this function returns.
    return OrganizationAnalyticsService({.preferences = [prefs] { return prefs; }});
  }
  // What a fresh start reads from the file.
  Json stored() {
    auto text = openPreferences()->getString(OrganizationAnalyticsService::kStorageKey);
    // A missing key gives a null Json, which is not equal to an empty object; tests can tell
    // "nothing stored" from "an empty map stored".
    return text ? Json::parse(*text) : Json();
  }

  // Each guard is declared after the object it refers to. Members are destroyed in reverse order,
  // so the guard goes first, while its scheduler or clock still exists.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  base::sys::FakeClock clock_{base::sys::FakeClock::defaultStart() + std::chrono::hours(9)};
  base::sys::ScopedClock scopedClock_{clock_};
};

TEST_F(OrganizationServicesTest, AnOpeningIsRememberedAcrossStarts) {
  auto service = analytics(openPreferences());
  EXPECT_EQ(run(service.getLastOpenedDate("tilleuls")), std::nullopt);
  run(service.recordOrganizationOpened("tilleuls"));

  // A second service over newly opened preferences: the date has to come from the file, not from
  // anything the first service holds in memory.
  auto restarted = analytics(openPreferences());
  const auto when = run(restarted.getLastOpenedDate("tilleuls"));
  ASSERT_TRUE(when);
  EXPECT_FALSE(when->utc);  // local time, written without an offset
  EXPECT_EQ(stored()["tilleuls"].get<std::string>().find('+'), std::string::npos);
}

TEST_F(OrganizationServicesTest, RapidOpeningsLoseNoUpdate) {
  auto service = analytics(openPreferences());
  std::vector<base::async::Task<void>> records;
  Json expected = Json::object();
  // Twenty openings over seven labels: org0 to org5 come three times, org6 twice. The last one
  // wins, so org0 ends with the stamp of i = 14, 15 seconds after the start, and org6 with that of
  // i = 13.
  for (int i = 0; i < 20; ++i) {
    // Moving the clock before each opening gives repeated labels different stamps; with equal
    // ones, a lost later update would go unnoticed.
    clock_.advance(std::chrono::seconds(1));
    const auto label = "org" + std::to_string(i % 7);
    expected[label] = formatLocalIso8601(clock_.now());
    // The tasks are collected first and driven later, so the updates overlap. The expected stamp
    // is the time of the call, although the clock has moved on by the time the tasks are driven.
    records.push_back(service.recordOrganizationOpened(label));
  }
  for (auto& r : records) run(std::move(r));
  EXPECT_EQ(stored(), expected);
}

TEST_F(OrganizationServicesTest, UnreadableValuesReadAsNothing) {
  {
    // The inner scope drops this helper before the service opens its own on the same file.
    auto prefs = openPreferences();
    run(prefs->setString(std::string(OrganizationAnalyticsService::kStorageKey), "{not json"));
  }
  auto service = analytics(openPreferences());
  EXPECT_EQ(run(service.getLastOpenedDate("tilleuls")), std::nullopt);
  EXPECT_EQ(stored(), Json::object());  // rewritten

  {
    auto prefs = openPreferences();
    // One bad entry must cost only itself: "a" is a string but no date, "c" is a number, and "b"
    // between them still has to be read.
    run(prefs->setString(std::string(OrganizationAnalyticsService::kStorageKey),
                         R"({"a":"yesterday","b":"2026-01-01T09:00:00.000","c":42})"));
  }
  auto mixed = analytics(openPreferences());
  EXPECT_EQ(run(mixed.getLastOpenedDate("a")), std::nullopt);
  EXPECT_TRUE(run(mixed.getLastOpenedDate("b")));
  EXPECT_EQ(run(mixed.getLastOpenedDate("c")), std::nullopt);
}

struct FakeRepository final : StatisticsRepository {
  base::async::Task<StatisticsModelPtr> fetchStats(std::string, std::string, TimePoint, TimePoint) override {
    co_return nullptr;
  }
  base::async::Task<std::vector<OrganizationWithStats>> fetchOrganizationsWithStats() override {
    // Thrown inside a coroutine, so the error travels with the task and surfaces where the service
    // awaits it.
    if (fail) throw std::runtime_error("down");
    co_return organizations;
  }
  std::vector<OrganizationWithStats> organizations;
  bool fail = false;
};

TEST_F(OrganizationServicesTest, StatisticsListIsEmptyOnAnyFailure) {
  auto repository = std::make_shared<FakeRepository>();
  OrganizationStatsService service(repository);
  EXPECT_TRUE(run(service.getOrganizationsWithStats()).empty());
  OrganizationWithStats tilleuls;
  tilleuls.organizationLabel = "tilleuls";
  repository->organizations.push_back(tilleuls);
  ASSERT_EQ(run(service.getOrganizationsWithStats()).size(), 1u);
  // The repository still holds one organization, so an empty result now can only come from the
  // failure.
  repository->fail = true;
  EXPECT_TRUE(run(service.getOrganizationsWithStats()).empty());
}

struct FakeFleet final : FleetStoreInterface {
  // Returns the list by reference: when a test clears or refills it, a hydrator that already
  // exists sees the change.
  const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& organizationList() const override {
    return list;
  }
  bool ulvicorePreviewModeEnabled() const override { return false; }
  std::optional<std::string> getOrganizationSource(const std::string&) const override { return std::nullopt; }
  base::rx::ObservableList<std::shared_ptr<ObservableOrganization>> list;
};

struct FakeFleetSyncer final : syncer::AdminRoomsetsFetcherInterface {
  base::async::Task<Outcome> fetchAdminAllRoomsets(std::string label) override {
    // Recorded before the outcome is returned, so a load that ends in noAnswer is counted as well.
    loads.push_back(label);
    co_return outcome;
  }
  std::vector<std::string> loads;
  Outcome outcome = Outcome::answered;
};

class StockFleetHydratorTest : public OrganizationServicesTest {
 protected:
  void SetUp() override {
    OrganizationServicesTest::SetUp();
    fill();
  }
  // Creates new organization objects on each call. After a clear, the labels are the same but the
  // instances are not, as in a new session.
  void fill() {
    for (const char* label : {"tilleuls", "sans-sotra"}) {
      auto organization = std::make_shared<ObservableOrganization>();
      organization->setOrganizationLabel(label);
      fleet_->list.push_back(organization);
    }
  }
  StockFleetHydrator make() {
    StockFleetHydrator::Services s;
    s.fleet = fleet_;
    // Reads the member at the time of the call, so a test can change admin_ after make(). The
    // syncer below works the same way, and is null until a test sets it.
    s.isAdmin = [this] { return admin_; };
    s.isMedAdmin = [] { return false; };
    s.isKarvoAdmin = [] { return false; };
    s.sotraEnabled = [](const ObservableOrganization& o) { return o.organizationLabel() != "sans-sotra"; };
    s.fleetSyncer = [this]() -> std::shared_ptr<syncer::AdminRoomsetsFetcherInterface> { return syncer_; };
    return StockFleetHydrator(std::move(s));
  }

  std::shared_ptr<FakeFleet> fleet_ = std::make_shared<FakeFleet>();
  std::shared_ptr<FakeFleetSyncer> syncer_;
  bool admin_ = false;
};

TEST_F(StockFleetHydratorTest, LoadsOncePerSessionForAdministratorsOnly) {
  auto hydrator = make();
  syncer_ = std::make_shared<FakeFleetSyncer>();
  EXPECT_TRUE(run(hydrator.hydrateForOrg("tilleuls")));  // a nurse: nothing to load
  EXPECT_TRUE(syncer_->loads.empty());

  // The earlier true must have left no mark for "tilleuls", or the next call would skip the load
  // that is expected here.
  admin_ = true;
  EXPECT_TRUE(run(hydrator.hydrateForOrg("tilleuls")));
  EXPECT_TRUE(run(hydrator.hydrateForOrg("tilleuls")));
  EXPECT_TRUE(run(hydrator.hydrateForOrg("sans-sotra")));  // the feature is off: never loaded
  EXPECT_EQ(syncer_->loads, (std::vector<std::string>{"tilleuls"}));

  // A logout clears the fleet store: the next session loads again.
  fleet_->list.clear();
  fill();
  run(hydrator.hydrateForOrg("tilleuls"));
  EXPECT_EQ(syncer_->loads.size(), 2u);
}

TEST_F(StockFleetHydratorTest, OnlyAnAnsweredLoadCounts) {
  admin_ = true;
  auto hydrator = make();
  EXPECT_FALSE(run(hydrator.hydrateForOrg("tilleuls")));  // before the fleet syncers started: nothing, no mark
  EXPECT_FALSE(hydrator.isHydrated("tilleuls"));

  // Set after the hydrator was built and has already failed once; the hydrator has to ask for the
  // syncer again on the next attempt.
  syncer_ = std::make_shared<FakeFleetSyncer>();
  syncer_->outcome = Outcome::noAnswer;  // a transport error
  EXPECT_FALSE(run(hydrator.hydrateForOrg("tilleuls")));
  EXPECT_FALSE(hydrator.isHydrated("tilleuls"));
  syncer_->outcome = Outcome::answered;  // a 403 or 404 is an answer too
  EXPECT_TRUE(run(hydrator.hydrateForOrg("tilleuls")));
  EXPECT_TRUE(hydrator.isHydrated("tilleuls"));
  // Two loads, the unanswered and the answered one; the attempt without a syncer never reached
  // this fake.
  EXPECT_EQ(syncer_->loads.size(), 2u);

  EXPECT_THROW(run(hydrator.hydrateForOrg("unknown")), std::logic_error);
  hydrator.hydrateInBackground("unknown");  // logged, never raised to a caller that does not wait
  // Lets the background task finish while the hydrator, a local of this test, still exists.
  scheduler_.runUntilIdle();
}

TEST_F(StockFleetHydratorTest, ALoadThatEndsAfterALogoutMarksNothing) {
  admin_ = true;
  // Holds the load open until the test completes the answer, which leaves room to empty the fleet
  // in between.
  struct SlowSyncer final : syncer::AdminRoomsetsFetcherInterface {
    base::async::Task<Outcome> fetchAdminAllRoomsets(std::string) override {
      co_await answer.future();
      co_return Outcome::answered;
    }
    base::async::Completer<void> answer;
  };
  auto slow = std::make_shared<SlowSyncer>();
  StockFleetHydrator::Services s;
  s.fleet = fleet_;
  s.isAdmin = [] { return true; };
  s.fleetSyncer = [slow] { return slow; };
  StockFleetHydrator hydrator(std::move(s));
  // The call has to get past its organization lookup before the list is cleared; a lookup
  // afterwards would fail as it does for an unknown label.
  auto load = hydrator.hydrateForOrg("tilleuls");
  fleet_->list.clear();
  slow->answer.complete();
  // The syncer did answer, yet the result is false: the organization it was loaded for has left
  // the fleet.
  EXPECT_FALSE(run(std::move(load)));
  EXPECT_FALSE(hydrator.isHydrated("tilleuls"));
}

}  // namespace
}  // namespace ulvi
