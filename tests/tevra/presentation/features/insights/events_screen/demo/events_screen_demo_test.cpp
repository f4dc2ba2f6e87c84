// The events screen's curation against the demonstration server in-process, on virtual time: the administrator
// of "tilleuls" signed in on the broker, one full alert sync of the broker into the real alert store, the screen's
// store with the real curation requests. A hidden alert and a grouping of two alerts of one room are still so
// when the server's alert list is read again; with the broker answering 500 and the logistic
// instance answering, only the logistic alert is marked and the broker's stays selected under the failure bar.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "base/json/json.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tevra/presentation/features/insights/store/events_screen_store.h"
#include "ulvi_common/api/alert_curation_api.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"
#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/api/syncer/sp/alert_grouping.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace tevra::insights {
namespace {

class EventsScreenDemoTest : public tevra::admin::test::AdminDemoTest {
 protected:
  void TearDown() override {
    screen.reset();
    if (alertSync) alertSync->dispose();
    alerts.reset();
    filters.reset();
    AdminDemoTest::TearDown();
  }

  void signIn() {
    prefs = std::make_shared<ulvi::SharedPreferenceHelper>(
        run(ulvi::SharedPreferenceHelper::openPreferences(dir() / "prefs.json")));
    locator.registerSingleton<ulvi::SharedPreferenceHelper>(prefs);
    signInAdmin("tilleuls");
    ASSERT_FALSE(HasFailure());
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    // The curation requests take the server's user JWT from the locator's token store.
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    filters = std::make_shared<ulvi::AlertFilterStore>(fleet);
    filters->setDateRange(std::nullopt);
  }

  // An alert store filled by one full sync of the broker, virtual time passing while nothing is under way;
  // the screen's store over it.
  void syncAlerts() {
    screen.reset();
    if (alertSync) alertSync->dispose();
    ulvi::AlertStoreServices a;
    a.filters = filters;
    a.fleet = fleet;
    a.locator = &locator;
    a.scheduler = &scheduler_;
    a.timeZone = "UTC";
    alerts = std::make_shared<ulvi::AlertStore>(std::move(a));
    ulvi::syncer::SyncerEnvironment env;
    env.session = session;
    env.scheduler = &scheduler_;
    ulvi::syncer::REVozodiServices s;
    s.alertStore = alerts;
    s.session = session;
    s.currentOrganization = fleet;
    s.fleet = fleet;
    s.selectOrganizationFromUser = [] {};
    s.serverStatistics = [](const std::optional<base::json::Json>&) {};
    s.openApiUrl = [this] { return server->openapiUrl(); };
    s.http = tevra::faults::loopbackHttp();
    s.callLog = &callLog;
    alertSync = ulvi::syncer::REVozodi::create(
        ulvi::syncer::ULVIAPI{apiService->broker(), server->brokerUrl(), ulvi::syncer::ULVIAPIType::UlviCore}, tokens,
        env, s);
    auto sync = alertSync->_performFullSync();
    for (int round = 0; round < 3000 && !sync.isReady(); ++round) {
      for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
      }
      scheduler_.runUntilIdle();
      if (!sync.isReady()) scheduler_.advance(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(sync.isReady());
    sync.get();
    pumpUntil([&] { return !alertSync->isRunning(); });

    EventsScreenServices e;
    e.alerts = alerts;
    e.filters = filters;
    e.fleet = fleet;
    e.user = [] { return CurationUser{.medAdmin = true}; };
    e.userEmail = [] { return std::optional<std::string>("admin@tilleuls.demo.example"); };
    e.snack = [this](Snack sn) { snacks.push_back(std::move(sn)); };
    e.scheduler = &scheduler_;
    e.timeZone = "UTC";
    screen = std::make_unique<EventsScreenStore>(std::move(e));
  }

  // The task's result, the loop and the due timers running until it is ready.
  template <class T>
  T await(base::async::Task<T> task) {
    auto t = std::move(task);
    pumpUntil([&] { return t.isReady(); });
    return t.get();
  }
  void curate(base::async::Task<void> task) { await(std::move(task)); }

  // The broker's alert list of "tilleuls" read again, as the alert sync reads its rows (with `baseUrl`), by id.
  std::map<std::string, std::shared_ptr<ulvi::ObservableAlert>> serverAlerts(const std::string& baseUrl) {
    ulvicore::NgAlertsRequest query{
        .org = "tilleuls", .since = "2000-01-01T00:00:00Z", .to = "2100-01-01T00:00:00Z", .page = 1, .perPage = 500};
    auto r = await(apiService->broker()->reportNgAlertsPost(query));
    EXPECT_EQ(r.statusCode(), 200) << r.bodyString.substr(0, 400);
    std::map<std::string, std::shared_ptr<ulvi::ObservableAlert>> out;
    const auto answer = base::json::Json::parse(r.bodyString);
    for (const auto& row : answer["data"]["alerts"]) {
      std::shared_ptr<ulvi::ObservableAlert> a = ulvi::syncer::UlviCoreAlert::fromJson(row, baseUrl);
      out[a->id()] = a;
    }
    return out;
  }

  // Exactly one of `a` and `b` is a row of `list`, the other among its children.
  static bool foldedTogether(const ulvi::AlertList& list, const std::string& a, const std::string& b) {
    int rows = 0;
    bool nested = false;
    for (const auto& alert : list) {
      if (alert->id() != a && alert->id() != b) continue;
      ++rows;
      const auto& other = alert->id() == a ? b : a;
      if (alert->children())
        for (const auto& c : *alert->children()) nested = nested || c->id() == other;
    }
    return rows == 1 && nested;
  }

  std::shared_ptr<ulvi::ObservableAlert> byId(const std::string& id) const {
    for (const auto& a : alerts->alerts().items())
      if (a->id() == id) return a;
    return nullptr;
  }

  // Two ungrouped, unhidden top-level alerts of one room, and a third of another room.
  struct Picks {
    std::string hideId;
    std::string a, b;
  };
  Picks pick() const {
    std::map<std::string, std::vector<std::string>> byRoom;
    for (const auto& a : alerts->alerts().items())
      if (a->roomOid() && !a->groupKey() && !a->isClientHidden() && (!a->children() || a->children()->empty()))
        byRoom[*a->roomOid()].push_back(a->id());
    Picks p;
    for (const auto& [room, ids] : byRoom)
      if (ids.size() >= 2 && p.a.empty()) {
        p.a = ids[0];
        p.b = ids[1];
      }
    for (const auto& [room, ids] : byRoom)
      if (!ids.empty() && ids[0] != p.a && p.hideId.empty()) p.hideId = ids[0];
    return p;
  }

  std::shared_ptr<ulvi::AlertFilterStore> filters;
  std::shared_ptr<ulvi::AlertStore> alerts;
  std::shared_ptr<ulvi::SharedPreferenceHelper> prefs;
  ulvi::sp::AlertCallLog callLog;
  std::shared_ptr<ulvi::syncer::REVozodi> alertSync;
  std::unique_ptr<EventsScreenStore> screen;
  std::vector<Snack> snacks;
};

TEST_F(EventsScreenDemoTest, AHiddenAlertAndAGroupOfTwoSurviveARereadOfTheServersList) {
  signIn();
  ASSERT_FALSE(HasFailure());
  syncAlerts();
  ASSERT_FALSE(HasFailure());
  const auto p = pick();
  ASSERT_FALSE(p.a.empty()) << "no room with two plain alerts among " << alerts->alerts().items().size();
  ASSERT_FALSE(p.hideId.empty());

  screen->enterEditMode();
  ASSERT_TRUE(screen->editMode());
  screen->toggleSelection(p.hideId);
  curate(screen->hideSelection());
  ASSERT_FALSE(snacks.empty());
  EXPECT_EQ(snacks.back().kind, Snack::Kind::success) << snacks.back().text;
  EXPECT_EQ(snacks.back().count, 1u);
  EXPECT_TRUE(screen->selection().empty());

  screen->toggleSelection(p.a);
  screen->toggleSelection(p.b);
  EXPECT_TRUE(screen->barState().groupEnabled);
  curate(screen->groupSelection());
  EXPECT_EQ(snacks.back().kind, Snack::Kind::success) << snacks.back().text;
  EXPECT_EQ(snacks.back().count, 2u);

  // The server's list read again carries the marks: the hidden alert, and one group key on the two, which the
  // list's regrouping folds into one row.
  auto rows = serverAlerts(server->brokerUrl());
  ASSERT_TRUE(rows.contains(p.hideId) && rows.contains(p.a) && rows.contains(p.b));
  EXPECT_TRUE(rows[p.hideId]->isClientHidden());
  EXPECT_FALSE(rows[p.a]->isClientHidden());
  ASSERT_TRUE(rows[p.a]->groupKey());
  EXPECT_EQ(rows[p.a]->groupKey(), rows[p.b]->groupKey());
  ulvi::AlertList listed;
  for (const auto& [id, a] : rows) listed.push_back(a);
  EXPECT_TRUE(foldedTogether(ulvi::sp::regroupAlerts(listed), p.a, p.b));
  // The screen's own list agrees: one row for the two.
  EXPECT_TRUE(byId(p.hideId)->isClientHidden());
  EXPECT_TRUE(foldedTogether(alerts->alerts().peek(), p.a, p.b));
}

TEST_F(EventsScreenDemoTest, WithTheBrokerFailingOnlyTheLogisticAlertIsMarkedAndTheBrokersStaysSelected) {
  signIn();
  ASSERT_FALSE(HasFailure());
  // The same account's JWT on the logistic instance.
  auto r = await(apiService->logistic()->userAuthenticatePost(
      {.username = "admin@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_TRUE(r.body && r.body->data && r.body->data->jwt) << r.bodyString;
  tokens->setUserJWT(server->logisticUrl(), *r.body->data->jwt);
  syncAlerts();
  ASSERT_FALSE(HasFailure());
  const auto p = pick();
  ASSERT_FALSE(p.a.empty());
  // One alert of the list as the logistic instance serves it.
  auto logistic = serverAlerts(server->logisticUrl())[p.b];
  ASSERT_TRUE(logistic);
  alerts->alerts().replaceAll([&] {
    auto items = alerts->alerts().peek();
    for (auto& a : items)
      if (a->id() == p.b) a = logistic;
    return items;
  }());
  server->applyFault({.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});

  screen->enterEditMode();
  screen->toggleSelection(p.a);
  screen->toggleSelection(p.b);
  curate(screen->hideSelection());
  server->liftFaults();

  EXPECT_FALSE(byId(p.a)->isClientHidden());
  EXPECT_TRUE(byId(p.b)->isClientHidden());
  EXPECT_EQ(screen->selection(), std::vector<std::string>{p.a});
  EXPECT_TRUE(screen->editMode());
  ASSERT_GE(snacks.size(), 2u);
  EXPECT_EQ(snacks[snacks.size() - 2].kind, Snack::Kind::success);
  EXPECT_EQ(snacks[snacks.size() - 2].count, 1u);
  EXPECT_EQ(snacks.back().kind, Snack::Kind::failure);
}

}  // namespace
}  // namespace tevra::insights
