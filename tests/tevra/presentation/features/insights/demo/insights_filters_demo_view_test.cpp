// The events screen's filters against the demonstration server in-process, on virtual time: the administrator
// of "tilleuls" signed in on the broker, the real fleet store polled there, the real alert filter, alert and
// notification events stores, one full alert sync of the broker, the row or head on a 1280x800 window.
// "This week" and a custom range of the three days before the fixture's today narrow the listed alerts to the
// server's alerts of those days; in notification mode a type chosen in its dropdown and then a search
// submitted with Enter each send one request with those values; the reset dialog removes the stored sync
// dates of the current organization only, from the real preferences.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <tuple>

#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tevra/presentation/features/insights/event_filters_view.h"
#include "tevra/presentation/features/insights/loading_progress_bar.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert.h"
#include "ulvi_common/api/syncer/sp/alert_cache_manager.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/domain/usecase/notification/get_notification_events_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::insights {
namespace {

using ui::test::find;

class InsightsFiltersDemoViewTest : public tevra::admin::test::AdminDemoTest {
 protected:
  void TearDown() override {
    if (alertSync) alertSync->dispose();
    if (window) window->remove();
    events.reset();
    alerts.reset();
    filters.reset();
    AdminDemoTest::TearDown();
  }

  // Signed in, with the stores over the fleet; the notification use case reaches the session's clients through
  // the locator, as start-up registers them.
  void signIn() {
    prefs = std::make_shared<ulvi::SharedPreferenceHelper>(
        run(ulvi::SharedPreferenceHelper::openPreferences(dir() / "prefs.json")));
    locator.registerSingleton<ulvi::SharedPreferenceHelper>(prefs);
    signInAdmin("tilleuls");
    ASSERT_FALSE(HasFailure());
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    filters = std::make_shared<ulvi::AlertFilterStore>(fleet);
    ulvi::AlertStoreServices a;
    a.filters = filters;
    a.fleet = fleet;
    a.locator = &locator;
    a.scheduler = &scheduler_;
    a.timeZone = "UTC";
    alerts = std::make_shared<ulvi::AlertStore>(std::move(a));
    events = ulvi::NotificationEventsStore::create(
        {.useCase = std::make_shared<ulvi::usecase::GetNotificationEventsUseCase>(
             ulvi::usecase::GetNotificationEventsUseCase::Deps{.current = fleet, .fleet = fleet}),
         .timeZone = "UTC"});
  }

  EventFilterServices services() {
    EventFilterServices s;
    s.filters = filters;
    s.fleet = fleet;
    s.notificationEvents = events;
    s.timeZone = "UTC";
    s.keyboardHeight = [] { return 0.0; };
    return s;
  }

  // The notification events requests the broker received, their bodies in order.
  std::vector<base::json::Json> notificationRequests() const {
    std::vector<base::json::Json> out;
    for (auto* s : {&server->brokerServer(), &server->logisticServer(), &server->openapiServer()})
      for (const auto& r : s->requests())
        if (r.path.ends_with("/report/notification-events")) out.push_back(base::json::Json::parse(r.body));
    return out;
  }

  std::shared_ptr<ulvi::AlertFilterStore> filters;
  std::shared_ptr<ulvi::AlertStore> alerts;
  std::shared_ptr<ulvi::SharedPreferenceHelper> prefs;
  ulvi::sp::AlertCallLog callLog;
  std::shared_ptr<ulvi::syncer::REVozodi> alertSync;

  // One full alert sync of the broker into the alert store, virtual time passing while nothing is under way.
  void syncAlerts() {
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
  }
  std::shared_ptr<ulvi::NotificationEventsStore> events;
};

TEST_F(InsightsFiltersDemoViewTest, ATypeThenASearchSubmittedWithEnterSendOneRequestEach) {
  signIn();
  ASSERT_FALSE(HasFailure());
  const auto care = fleet->currentOrganization();
  ASSERT_TRUE(care && care->api() && care->apiInstanceUrl());
  auto row = makeDropdownsSectionBodyWeb(
      eventDatePresets(), [] { return EventsViewMode::notificationEvents; }, services());
  auto* rowRaw = row.get();
  show(std::move(row));
  // The screen's opening load: the default range, all types (the store sends nothing without a range).
  auto opening = events->resetToDefaults(ulvi::ApiType::ulvicore, ulvi::tr("insights.time.last_3_months"),
                                         *care->apiInstanceUrl(), "tilleuls");
  pumpUntil([&] { return opening.isReady(); });
  ASSERT_EQ(notificationRequests().size(), 1u) << events->error().value_or("no error");
  const auto all = events->totalEvents();

  find<Gtk::Button>(*rowRaw, "notifFilterType").clicked();
  find<Gtk::Button>(*window, "notifFilterTypeItem:insights.notification_call").clicked();
  pumpUntil([&] { return notificationRequests().size() == 2 && !events->isLoading(); });
  auto sent = notificationRequests();
  ASSERT_EQ(sent.size(), 2u) << events->error().value_or("no error");
  EXPECT_EQ(sent[1].at("notificationType"), "TwilioCall");
  EXPECT_FALSE(sent[1].contains("recipient"));
  EXPECT_EQ(sent[1].at("dateFrom"), sent[0].at("dateFrom"));
  ASSERT_FALSE(events->events().peek().empty()) << events->error().value_or("no error");
  for (const auto& e : events->events().peek()) EXPECT_EQ(e.notificationType, "TwilioCall");
  const auto calls = events->totalEvents();
  EXPECT_LT(calls, all);

  // Typing alone sends nothing; Enter sends the term with the type still chosen.
  auto& entry = find<Gtk::Entry>(*rowRaw, "notifSearch");
  entry.set_text("+32 470");
  scheduler_.runUntilIdle();
  ui::test::flush();
  EXPECT_EQ(notificationRequests().size(), 2u);
  entry.grab_focus();
  ui::test::sendKey(*window, GDK_KEY_Return);
  pumpUntil([&] { return notificationRequests().size() == 3 && !events->isLoading(); });
  sent = notificationRequests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].at("notificationType"), "TwilioCall");
  EXPECT_EQ(sent[2].at("recipient"), "+32 470");
  EXPECT_EQ(events->searchTerm(), "+32 470");
  EXPECT_LE(events->totalEvents(), calls);
  for (const auto& e : events->events().peek()) EXPECT_EQ(e.notificationType, "TwilioCall");
}

// The server's alerts of "tilleuls" from `from` to `to` (microseconds).
std::size_t serverAlerts(tevra::demo::DemoServer& server, TimePoint from, TimePoint to) {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  return server.state()
      .alertsOf("tilleuls", duration_cast<microseconds>(from.time_since_epoch()).count(),
                duration_cast<microseconds>(to.time_since_epoch()).count())
      .size();
}

TEST_F(InsightsFiltersDemoViewTest, ThisWeekAndACustomRangeNarrowTheListedAlertsToTheServersOfThoseDays) {
  signIn();
  ASSERT_FALSE(HasFailure());
  auto row = makeDropdownsSectionBodyWeb(eventDatePresets(), {}, services());
  auto* rowRaw = row.get();
  show(std::move(row));
  syncAlerts();
  ASSERT_FALSE(HasFailure());
  const auto all = alerts->filteredAlerts().size();
  ASSERT_GT(all, 0u);

  find<Gtk::Button>(*rowRaw, "filterDate").clicked();
  find<Gtk::Button>(*window, "filterDateItem:" + ulvi::tr("insights.time.this_week")).clicked();
  pumpUntil([] { return true; });
  ASSERT_TRUE(filters->dateRange());
  const auto week = *filters->dateRange();
  EXPECT_EQ(alerts->filteredAlerts().size(), serverAlerts(*server, week.start, week.end));
  EXPECT_LT(alerts->filteredAlerts().size(), all);

  // The three days before the fixture's today (2 March 2026), picked on the calendars.
  find<Gtk::Button>(*rowRaw, "filterDate").clicked();
  find<Gtk::Button>(*window, "filterDateItem:tevra.custom_range").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  auto& frame = *host->dialogFrame(0);
  auto& start = find<Gtk::Calendar>(frame, "dateRangeStart");
  auto& end = find<Gtk::Calendar>(frame, "dateRangeEnd");
  // Every day of every month from 2025 on, stepped a month forward as the calendar's arrows do (the month
  // changes first, with the old day): a day past today comes back to today, a day the month lacks to its last.
  auto dateOf = [](const Gtk::Calendar& c) {
    guint y = 0, m = 0, d = 0;
    c.get_date(y, m, d);
    return std::tuple<int, int, int>(static_cast<int>(y), static_cast<int>(m) + 1, static_cast<int>(d));
  };
  for (auto* c : {&start, &end}) {
    for (int month = 0; month < 14; ++month) {
      const int year = 2025 + month / 12;
      for (int day = 1; day <= 31; ++day) {
        c->select_month(static_cast<guint>(month % 12), static_cast<guint>(year));
        c->select_day(static_cast<guint>(day));
        c->select_month(static_cast<guint>((month + 1) % 12), static_cast<guint>(2025 + (month + 1) / 12));
        const auto [y, m, d] = dateOf(*c);
        const int next = month + 1;
        auto length = [](int n) {
          return int(
              g_date_get_days_in_month(static_cast<GDateMonth>(n % 12 + 1), static_cast<GDateYear>(2025 + n / 12)));
        };
        const auto expected =
            std::tuple<int, int, int>(2025 + next / 12, next % 12 + 1, std::min({day, length(month), length(next)}));
        EXPECT_EQ(dateOf(*c), std::min(expected, std::tuple<int, int, int>(2026, 3, 2)))
            << c->get_name() << " " << year << "-" << month % 12 + 1 << "-" << day << " gave " << y << "-" << m << "-"
            << d;
      }
    }
  }
  EXPECT_EQ(start.get_accessible()->get_description(), "March 2, 2026");
  start.select_month(1, 2026);
  start.select_day(27);
  end.select_month(2, 2026);
  end.select_day(1);
  find<Gtk::Button>(frame, "dateRangeApply").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });
  ASSERT_TRUE(filters->dateRange());
  const auto days = *filters->dateRange();
  EXPECT_EQ(days.start, base::i18n::fromLocal(2026, 2, 27, 0, 0, 0, "UTC"));
  EXPECT_EQ(days.end, base::i18n::fromLocal(2026, 3, 1, 23, 59, 59, "UTC"));
  const auto kept = alerts->filteredAlerts();
  EXPECT_EQ(kept.size(), serverAlerts(*server, days.start, days.end));
  EXPECT_GT(kept.size(), 0u);
}

TEST_F(InsightsFiltersDemoViewTest, TheResetDialogRemovesTheCurrentOrganizationsStoredSyncDates) {
  signIn();
  ASSERT_FALSE(HasFailure());
  const auto care = fleet->currentOrganization();
  ASSERT_TRUE(care);
  using Cache = ulvi::sp::AlertCacheManager;
  for (const char* label : {"tilleuls", "other"}) {
    run(prefs->setString(Cache::lastSyncDateKey(label), "2026-03-01T08:00:00"));
    run(prefs->setString(Cache::lastAlertDateKey(label), "2026-03-01T07:59:00"));
  }

  DropdownsSectionOptions o;
  o.viewMode = [] { return EventsViewMode::alerts; };
  o.toolbar.alerts = alerts;
  o.toolbar.width = 1280;
  o.toolbar.progress = [this] {
    LoadingProgressServices p;
    p.alerts = alerts;
    p.scheduler = &scheduler_;
    return p;
  };
  o.alerts = alerts;
  auto section = makeDropdownsSection(std::move(o), services());
  auto* sectionRaw = section.get();
  show(std::move(section));
  logger_.setCategoryStatus("DEBUG", true);
  find<Gtk::Button>(*sectionRaw, "eventsReloadButton").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  find<Gtk::Button>(*host->dialogFrame(0), "resetCacheConfirm").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });

  EXPECT_FALSE(prefs->getString(Cache::lastSyncDateKey("tilleuls")));
  EXPECT_FALSE(prefs->getString(Cache::lastAlertDateKey("tilleuls")));
  EXPECT_TRUE(prefs->getString(Cache::lastSyncDateKey("other")));
  EXPECT_TRUE(prefs->getString(Cache::lastAlertDateKey("other")));
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("warning"));
  EXPECT_EQ(fleet->currentOrganization(), care);
  const auto logged = [&](const std::string& text) {
    std::size_t n = 0;
    for (const auto& e : logger_.logHistory()) n += e.message.find(text) != std::string::npos ? 1 : 0;
    return n;
  };
  EXPECT_EQ(logged("Simulating org switch"), 1u);
}

}  // namespace
}  // namespace tevra::insights
