// The insights filters without a display: the preset ranges in Brussels time, the alert filter dropdowns over
// a seeded filter store, the notification-event filters against the loopback server, and the cache reset.
#include "tevra/presentation/features/insights/store/event_filters.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/domain/usecase/notification/get_notification_events_use_case.h"

namespace tevra::insights {
namespace {

using namespace std::chrono;
using Strings = std::vector<std::string>;
constexpr std::string_view kBrussels = "Europe/Brussels";

TimePoint at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return base::i18n::fromLocal(y, mo, d, h, mi, s, kBrussels);
}

TEST(PresetRangeTest, EveryPeriodWordOnItsAwkwardDays) {
  struct Case {
    PresetValue value;
    TimePoint now;
    TimePoint start;
    TimePoint end;
  };
  const Case cases[] = {
      // 15 January: the whole of December of the previous year.
      {std::string("lastMonth"), at(2026, 1, 15, 10), at(2025, 12, 1), at(2025, 12, 31, 23, 59, 59)},
      // Monday 9 March 2026: last week is 2–8 March, this week is today alone.
      {std::string("lastWeek"), at(2026, 3, 9, 8), at(2026, 3, 2), at(2026, 3, 8, 23, 59, 59)},
      {std::string("thisWeek"), at(2026, 3, 9, 8), at(2026, 3, 9), at(2026, 3, 9, 23, 59, 59)},
      // Sunday 15 March: last week is 2–8 March too.
      {std::string("lastWeek"), at(2026, 3, 15, 20), at(2026, 3, 2), at(2026, 3, 8, 23, 59, 59)},
      {std::string("thisMonth"), at(2026, 3, 15, 20), at(2026, 3, 1), at(2026, 3, 15, 23, 59, 59)},
      // Clocks went forward on 29 March: seven days of 86,400 s before 31 March 00:00 CEST is 23:00 on the 23rd.
      {7, at(2026, 3, 31, 12), at(2026, 3, 23, 23), at(2026, 3, 31, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    const auto r = rangeForPresetValue(c.value, c.now, kBrussels);
    ASSERT_TRUE(r);
    EXPECT_EQ(base::i18n::toLocal(r->start, kBrussels), base::i18n::toLocal(c.start, kBrussels));
    EXPECT_EQ(base::i18n::toLocal(r->end, kBrussels), base::i18n::toLocal(c.end, kBrussels));
  }
  EXPECT_FALSE(rangeForPresetValue(std::string("custom"), at(2026, 3, 9), kBrussels));
  EXPECT_FALSE(rangeForPresetValue(-1, at(2026, 3, 9), kBrussels));
  EXPECT_FALSE(rangeForPresetValue(std::string("someday"), at(2026, 3, 9), kBrussels));

  // A picked range comes back as whole days, in order.
  const auto days = wholeDays({at(2026, 3, 5, 14), at(2026, 3, 3, 9)}, kBrussels);
  EXPECT_EQ(days.start, at(2026, 3, 3));
  EXPECT_EQ(days.end, at(2026, 3, 5, 23, 59, 59));

  EXPECT_EQ(compactModeText("{0} skipped, {0} in all", 12), "12 skipped, 12 in all");

  ASSERT_EQ(eventDatePresets().size(), 9u);
  EXPECT_EQ(eventDatePresets().back().key, "tevra.custom_range");
  ASSERT_EQ(statisticsDatePresets().size(), 8u);
  EXPECT_EQ(statisticsDatePresets()[6].key, "last_3_months");
}

TEST(AlertFilterModelsTest, DropdownsFollowTheStoreAndTheOrganization) {
  ulvi::test::AlertWorld w;
  auto care = w.org("care", true);
  w.roomset(*care, "b", "Beta");
  w.roomset(*care, "a", "alpha");
  w.roomset(*care, "r", "_reserve");
  w.roomset(*care, "n", std::nullopt);
  w.fleet->setCurrentOrganization(care);
  w.settle();
  AlertFilterModels models(*w.filters, [&] { return w.fleet->currentOrganization(); });

  EXPECT_EQ(models.careUnits(CountStyle::events).items, (Strings{"Beta", "alpha"}));
  EXPECT_EQ(models.alertTypes(CountStyle::events).items.size(), 4u);
  // The switch lands on the store's selection of every care unit; "alpha" off leaves "Beta".
  models.store().toggleRoomset("alpha");
  const auto units = models.careUnits(CountStyle::statistics);
  EXPECT_EQ(units.selected, (std::vector<bool>{true, false}));
  EXPECT_EQ(units.buttonText, ulvi::tr("insights.filter.care_unit") + " (1)");
  EXPECT_TRUE(units.active);
  models.store().toggleRoomset("Beta");
  EXPECT_EQ(models.careUnits(CountStyle::statistics).buttonText, ulvi::tr("insights.filter.care_unit"));
  EXPECT_FALSE(models.careUnits(CountStyle::statistics).active);

  auto open = w.org("open", false);
  w.fleet->setCurrentOrganization(open);
  w.settle();
  EXPECT_EQ(models.alertTypes(CountStyle::events).items,
            (Strings{ulvi::AlertType::bedExit.getName(), ulvi::AlertType::fall.getName()}));
  w.fleet->setCurrentOrganization(nullptr);
  w.settle();
  EXPECT_TRUE(models.careUnits(CountStyle::events).items.empty());

  // The default filters already count: types and the date option.
  const int defaults = models.activeCount();
  EXPECT_EQ(defaults, static_cast<int>(w.filters->selectedAlertTypes().size()) + 1);
  EXPECT_GT(defaults, 0);

  // The custom range: stored in order with its key; the button and the checked item follow.
  const auto& presets = eventDatePresets();
  models.chooseCustomRange({at(2026, 3, 5, 23, 59, 59), at(2026, 3, 3)});
  EXPECT_EQ(w.filters->dateRange(), (ulvi::DateRange{at(2026, 3, 3), at(2026, 3, 5, 23, 59, 59)}));
  auto date = models.date(presets, kBrussels);
  EXPECT_EQ(date.buttonText, "3/3 - 5/3");  // its days, not "Custom range"
  EXPECT_TRUE(date.isSelected(ulvi::tr("tevra.custom_range")));
  EXPECT_EQ(std::count(date.selected.begin(), date.selected.end(), true), 1);

  // Choosing the same preset twice recomputes the range from the clock each time.
  int asked = 0;
  const auto rangeFor = [&](const std::string& label) {
    ++asked;
    return ulvi::DateRangeExtension::convertToRange(label, w.clock.now(), "UTC");
  };
  const auto& week = statisticsDatePresets()[0];
  models.choosePreset(week, rangeFor);
  const auto first = w.filters->dateRange();
  w.clock.advance(hours(48));
  models.choosePreset(week, rangeFor);
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(first && w.filters->dateRange());
  EXPECT_EQ(w.filters->dateRange()->start - first->start, hours(48));
  EXPECT_EQ(w.filters->selectedDateOption(), "insights.time.last_7_days");

  // Clearing sets the default option again: the date marker and the clear button stay.
  w.filters->clearFilters();
  date = models.date(presets);
  EXPECT_TRUE(date.active);
  EXPECT_EQ(date.buttonText, ulvi::tr("last_3_months"));
  EXPECT_TRUE(models.anyStatisticsFilter());
}

class NotificationFilterTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  std::shared_ptr<ulvi::NotificationEventsStore> store = ulvi::NotificationEventsStore::create(
      {.useCase = std::make_shared<ulvi::usecase::GetNotificationEventsUseCase>(
           ulvi::usecase::GetNotificationEventsUseCase::Deps{.clients = clients, .current = fleet, .fleet = fleet}),
       .timeZone = "UTC"});
  NotificationFilterModels models{store, [this] { return fleet->currentOrganization(); }};

  void SetUp() override {
    server.route("POST", "/core/report/notification-events",
                 tevra::test::Reply::json(R"({"data":{"data":[],"pagination":{"page":1,"total":0}}})"));
  }
  std::vector<base::json::Json> sent() {
    std::vector<base::json::Json> out;
    for (const auto& r : server.requestsTo("/core/report/notification-events")) {
      out.push_back(base::json::Json::parse(r.body));
    }
    return out;
  }
};

TEST_F(NotificationFilterTest, EachChoiceReloadsOnceWithItsValues) {
  // No organization: nothing is sent.
  run(models.submitSearch("ann"));
  EXPECT_TRUE(server.requests().empty());

  auto org = coreOrg("org");
  ASSERT_TRUE(org->api() && org->apiInstanceUrl()) << org->apiInstanceUrl().value_or("no url");
  EXPECT_EQ(models.types().items.size(), 6u);
  // A fixed "now" (2025-03-04T00:00Z): the range sent depends only on it.
  run(models.choosePreset(ulvi::tr("insights.time.last_30_days"), eventDatePresets(),
                          system_clock::time_point{std::chrono::seconds{1741046400}}, "UTC"));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(models.date(eventDatePresets()).buttonText, ulvi::tr("insights.time.last_30_days"));

  // "TwilioCall" is the fifth offered type; a second tap clears it again.
  run(models.tapType(4));
  EXPECT_EQ(store->selectedNotificationType(), "TwilioCall");
  EXPECT_EQ(sent().back().at("notificationType"), "TwilioCall");
  EXPECT_TRUE(models.types().active);
  run(models.tapType(4));
  EXPECT_FALSE(store->selectedNotificationType());
  EXPECT_EQ(sent().size(), 3u);

  // The term goes as typed, in the JSON body.
  run(models.submitSearch(R"(a&b %"c')"));
  EXPECT_EQ(sent().back().at("recipient"), R"(a&b %"c')");

  run(models.reset());
  const auto last = sent().back();
  EXPECT_FALSE(last.contains("recipient"));
  EXPECT_FALSE(last.contains("notificationType"));
  EXPECT_EQ(store->selectedDateOption(), ulvi::tr("insights.time.last_3_months"));
  EXPECT_EQ(store->dateRange(), store->defaultRange());

  // An option the organization does not offer still shows, by its raw value.
  run(store->setNotificationType("Pager", ulvi::ApiType::ulvicore, coreUrl, "org"));
  EXPECT_EQ(models.types().buttonText, "Pager");
  // With no option but a range, the button shows the days.
  EXPECT_EQ(shortRangeText(
                {*ulvi::wire::parseDateTime("2025-12-01T00:00:00"), *ulvi::wire::parseDateTime("2025-12-31T23:59:59")}),
            "1/12 - 31/12");
}

TEST(ResetAlertCacheTest, WithAndWithoutAnOrganizationLabel) {
  struct Seen {
    std::vector<std::string> messages;
    std::vector<std::string> cleared;
    int switches = 0;
    int closes = 0;
  };
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  const auto servicesFor = [](Seen& seen, OrganizationPtr org, bool fail) {
    ResetCacheServices s;
    s.current = [org] { return org; };
    s.clearCache = [&seen, fail](std::string label) -> base::async::Task<void> {
      if (fail) throw std::runtime_error("disk full");
      seen.cleared.push_back(label);
      co_return;
    };
    s.switchTo = [&seen](OrganizationPtr) { ++seen.switches; };
    s.message = [&seen](std::string text, ResetMessageKind) { seen.messages.push_back(text); };
    s.closeDialog = [&seen] { ++seen.closes; };
    return s;
  };

  Seen none;
  auto t1 = resetAlertCache(servicesFor(none, nullptr, false));
  scheduler.runUntilIdle();
  EXPECT_EQ(none.messages, (Strings{ulvi::tr("tevra.store_cleared_message")}));
  EXPECT_EQ(none.switches, 0);
  EXPECT_TRUE(none.cleared.empty());

  auto orgA = std::make_shared<ulvi::ObservableOrganization>();
  orgA->setOrganizationLabel("Org A");
  Seen a;
  auto t2 = resetAlertCache(servicesFor(a, orgA, false));
  scheduler.runUntilIdle();
  EXPECT_EQ(a.cleared, (Strings{"Org A"}));
  EXPECT_EQ(a.switches, 1);
  EXPECT_EQ(a.closes, 1);
  ASSERT_EQ(a.messages.size(), 1u);
  EXPECT_EQ(a.messages[0].find("{organization}"), std::string::npos);

  Seen failed;
  auto t3 = resetAlertCache(servicesFor(failed, orgA, true));
  scheduler.runUntilIdle();
  EXPECT_EQ(failed.messages, (Strings{"insights.reset_failed: disk full"}));
  EXPECT_EQ(failed.switches, 0);
  EXPECT_EQ(failed.closes, 1);
}

}  // namespace
}  // namespace tevra::insights
