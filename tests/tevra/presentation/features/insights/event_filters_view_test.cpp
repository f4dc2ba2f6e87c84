// The insights filters on the display, over the real alert and fleet stores on virtual time: the events head
// at 399, 500 and 650 px, the narrow sheet's marks and footer, a custom range picked on the calendars, the
// statistics bar's callback and clear button, and the reset dialog.
#include "tevra/presentation/features/insights/event_filters_view.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/i18n/local_time.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/insights/loading_progress_bar.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/domain/usecase/notification/get_notification_events_use_case.h"
#include "ulvi_common/domain/usecase/service_clients.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::insights {
namespace {

using ui::test::find;
using ui::test::findAll;

// Each test builds one page of real widgets, finds them by widget name, acts on them, and compares
// both the widgets and the stores in `world`. The stores run on virtual time, so a test calls
// settle() after an action whose effect is queued; where it expects right after a setter, the
// effect must come within the call itself.
struct EventFiltersViewTest : ::testing::Test {
  ulvi::test::AlertWorld world;
  std::shared_ptr<ulvi::ObservableOrganization> care = world.careWithWing();
  ui::PanelController panel;
  Gtk::Window window;
  // Built from `panel` and `world.scheduler`, so it must stay declared after both: members are
  // constructed in declaration order.
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, world.scheduler);

  // The host is owned here and not by the window, so it is first taken out of the window and then
  // destroyed, while the window, the panel and the stores still exist.
  ~EventFiltersViewTest() override {
    window.remove();
    host.reset();
  }

  // Makes a new set over the same stores at each call. The clock is read through `this` when a
  // widget asks, so a page sees virtual time move on. The zone is the one utc() uses, which lets
  // ranges be compared to the second.
  EventFilterServices services() {
    EventFilterServices s;
    s.filters = world.filters;
    s.fleet = world.fleet;
    s.now = [this] { return world.clock.now(); };
    s.timeZone = "UTC";
    s.keyboardHeight = [] { return 0.0; };
    return s;
  }
  EventsToolbarServices toolbar(double width) {
    EventsToolbarServices t;
    t.alerts = world.alerts;
    t.width = width;
    // A maker rather than a value: each call returns fresh services over the same alert store and
    // scheduler.
    t.progress = [this] {
      LoadingProgressServices p;
      p.alerts = world.alerts;
      p.scheduler = &world.scheduler;
      return p;
    };
    return t;
  }
  // Puts the page into the host and returns a reference to it for the lookups. The reference is
  // taken before the move, after which `page` is null. It must not be used once another page has
  // been shown.
  Gtk::Widget& showPage(std::unique_ptr<Gtk::Widget> page, int width = 1280) {
    auto& raw = *page;
    host->setContent(std::move(page));
    // A window holds a single child, so the host is added on the first call only; later calls, as
    // in the loop over widths, just change its content.
    if (!host->get_parent()) window.add(*host);
    window.set_default_size(width, 800);
    // The default size counts only until the window is first shown; a window already on screen
    // takes its new width from resize().
    window.resize(width, 800);
    window.show_all();
    ui::test::flush();
    return raw;
  }
  // The stores go first, so that the flush also handles the widget work their changes queue.
  void settle() {
    world.settle();
    ui::test::flush();
  }
  // Months count from 1 here but from 0 in Gtk::Calendar: utc(2026, 3, 3) and select_month(2,
  // 2026) both mean March.
  TimePoint utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return base::i18n::fromLocal(y, mo, d, h, mi, s, "UTC");
  }
};

TEST_F(EventFiltersViewTest, TheHeadSwitchesItsDownloadControlAndFiltersByWidth) {
  struct Case {
    double width;
    bool labelled;
    bool narrow;
  };
  // The two switches are separate. At 399 the download control lacks the "tevra-button" class, and
  // at 500 it has it while the filters are still the narrow ones; at 650 the wide filters show.
  for (const auto& c : {Case{399, false, true}, Case{500, true, true}, Case{650, true, false}}) {
    auto mode = EventsViewMode::notificationEvents;
    DropdownsSectionOptions o;
    o.viewMode = [&mode] { return mode; };
    o.width = c.width;
    o.toolbar = toolbar(c.width);
    o.alerts = world.alerts;
    auto& section = showPage(makeDropdownsSection(std::move(o), services()), static_cast<int>(c.width));
    SCOPED_TRACE(c.width);
    auto& download = find<Gtk::Button>(section, "eventsDownloadButton");
    EXPECT_EQ(download.get_style_context()->has_class("tevra-button"), c.width >= 400);
    EXPECT_EQ(findAll(section, "eventFiltersMobile").size(), c.narrow ? 1u : 0u);
    EXPECT_EQ(findAll(section, "eventFiltersWeb").size(), c.narrow ? 0u : 1u);
    // The narrow filters are the alert filters in either mode; the link names the other mode.
    EXPECT_EQ(find<Gtk::Label>(section, "viewModeLinkText").get_text(), "tevra.view_events");
    EXPECT_TRUE(findAll(section, "eventsCurationButton").empty());
  }
}

TEST_F(EventFiltersViewTest, TheCompactNoticeReplacesEveryPlaceholder) {
  world.alerts->setCompactModeEnabled(true);
  world.alerts->setCompactSkippedCount(12);
  DropdownsSectionOptions o;
  o.toolbar = toolbar(1280);
  o.alerts = world.alerts;
  auto& section = showPage(makeDropdownsSection(std::move(o), services()));
  EXPECT_TRUE(find<Gtk::Widget>(section, "compactModeNotice").get_visible());
  const std::string text = find<Gtk::Label>(section, "compactModeNoticeText").get_text();
  // Looks for a leftover placeholder instead of a fixed sentence, so the wording of the
  // translation may change without breaking the test.
  EXPECT_EQ(text.find("{0}"), std::string::npos) << text;
  // Nothing settles between this call and the next expectation: the notice has to hide within the
  // setter.
  world.alerts->setCompactModeEnabled(false);
  EXPECT_FALSE(find<Gtk::Widget>(section, "compactModeNotice").get_visible());
}

TEST_F(EventFiltersViewTest, TheNarrowSheetFollowsTheStoreAndItsClearKeepsItOpen) {
  auto& row = showPage(makeDropdownsSectionBodyMobile(eventDatePresets(), services()), 500);
  // The defaults count (types and "last_3_months"): highlighted with its reset.
  EXPECT_TRUE(find<Gtk::Button>(row, "filtersButton").get_style_context()->has_class("filter-active"));
  EXPECT_TRUE(find<Gtk::Widget>(row, "filtersReset").get_visible());

  // The sheet opens as a layer of the host, outside `row`, which is why its widgets are looked up
  // from `*host`.
  find<Gtk::Button>(row, "filtersButton").clicked();
  settle();
  ASSERT_EQ(host->layerCount(), 1);
  auto& fall = find<Gtk::CheckButton>(*host, "sheetType:fall");
  EXPECT_TRUE(fall.get_active());
  // set_active() emits the toggled signal just as a click does. The same `fall` reference is read
  // again after the store's own toggle, so the mark must move on the existing row, without the row
  // being made anew.
  fall.set_active(false);  // the check row writes the store
  EXPECT_FALSE(world.filters->selectedAlertTypes().contains("fall"));
  world.filters->toggleAlertType("fall");  // and the store moves the mark
  EXPECT_TRUE(fall.get_active());

  find<Gtk::Button>(*host, "sheetSelectNone").clicked();
  EXPECT_TRUE(world.filters->selectedRooms().empty());
  EXPECT_FALSE(find<Gtk::CheckButton>(*host, "sheetRoom:r1").get_active());
  // Clear brings back the default choices and leaves the layer count at 1; only Apply below takes
  // it to 0.
  find<Gtk::Button>(*host, "sheetClear").clicked();
  settle();
  EXPECT_EQ(host->layerCount(), 1);
  EXPECT_EQ(world.filters->selectedDateOption(), "last_3_months");
  EXPECT_TRUE(find<Gtk::CheckButton>(*host, "sheetType:fall").get_active());

  find<Gtk::Button>(*host, "sheetApply").clicked();
  settle();
  EXPECT_EQ(host->layerCount(), 0);
}

TEST_F(EventFiltersViewTest, ACustomRangePickedOnTheCalendarsIsStoredAsWholeDays) {
  auto& row = showPage(makeDropdownsSectionBodyWeb(eventDatePresets(), {}, services()));
  // A copy of the range, so the comparison after the dismissed dialog is with the value from
  // before it.
  const auto before = world.filters->dateRange();

  auto pickCustom = [&] {
    find<Gtk::Button>(row, "filterDate").clicked();
    // The menu's items are searched from the window, since they are not among the children of
    // `row`.
    find<Gtk::Button>(window, "filterDateItem:tevra.custom_range").clicked();
    settle();
    ASSERT_EQ(host->dialogCount(), 1);
  };
  // Dismissed: nothing changes.
  pickCustom();
  find<Gtk::Button>(*host->dialogFrame(0), "dateRangeCancel").clicked();
  settle();
  EXPECT_EQ(world.filters->dateRange(), before);
  EXPECT_EQ(world.filters->selectedDateOption(), "last_3_months");

  // 5 March as the first day, 3 March as the last: stored in order, whole days.
  pickCustom();
  auto& frame = *host->dialogFrame(0);
  auto& start = find<Gtk::Calendar>(frame, "dateRangeStart");
  start.select_month(2, 2026);
  start.select_day(5);
  auto& end = find<Gtk::Calendar>(frame, "dateRangeEnd");
  end.select_month(2, 2026);
  end.select_day(3);
  find<Gtk::Button>(frame, "dateRangeApply").clicked();
  settle();
  EXPECT_EQ(host->dialogCount(), 0);
  // The day picked as first, the 5th, becomes the end and runs to 23:59:59; the one picked as
  // last, the 3rd, becomes the start at 00:00:00.
  EXPECT_EQ(world.filters->dateRange(), (ulvi::DateRange{utc(2026, 3, 3), utc(2026, 3, 5, 23, 59, 59)}));
  EXPECT_EQ(world.filters->selectedDateOption(), "tevra.custom_range");
  // The chip names the days picked, not only "Custom range".
  EXPECT_EQ(find<Gtk::Label>(row, "filterDateLabel").get_text(), "3/3 - 5/3");

  // A day after today is taken back to today.
  pickCustom();
  auto& late = find<Gtk::Calendar>(*host->dialogFrame(0), "dateRangeEnd");
  // Month 5 is June, past the virtual clock's 10 March. The calendar must go back on this change
  // alone, before Apply is pressed.
  late.select_month(5, 2026);
  guint y = 0, m = 0, d = 0;
  late.get_date(y, m, d);
  // get_date() also counts months from 0, so March comes back as 2 and 2 + 1 gives 3.
  EXPECT_EQ(m + 1, 3u);
  EXPECT_EQ(d, 10u);
  find<Gtk::Button>(*host->dialogFrame(0), "dateRangeCancel").clicked();
  settle();
}

TEST_F(EventFiltersViewTest, TheStatisticsBarCallsBackOnEveryChoiceAndKeepsItsClearButton) {
  int changed = 0;
  InsightsFiltersBarOptions o;
  o.datePresets = statisticsDatePresets();
  o.rangeForLabel = [this](const std::string& label) {
    return ulvi::DateRangeExtension::convertToRange(label, world.clock.now(), "UTC");
  };
  o.onFiltersChanged = [&] { ++changed; };
  auto& bar = showPage(makeInsightsFiltersBar(std::move(o), services()));
  // The second pass picks the label that is already selected. It must still call back, hence 2
  // changes and not 1.
  for (int i = 0; i < 2; ++i) {
    find<Gtk::Button>(bar, "statsFilterDate").clicked();
    find<Gtk::Button>(window, "statsFilterDateItem:insights.time.last_7_days").clicked();
    settle();
  }
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(world.filters->selectedDateOption(), "insights.time.last_7_days");
  EXPECT_TRUE(find<Gtk::Widget>(bar, "statsFilterDateCheck").get_visible());

  find<Gtk::Button>(bar, "insightsFiltersClear").clicked();
  settle();
  // Clearing counts as a change as well: two choices and one clear make 3.
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(find<Gtk::Label>(bar, "statsFilterDateLabel").get_text(), "last_3_months");
  // is_visible() also needs every parent to be visible, where get_visible() reads only the
  // widget's own flag. The button stays even with the defaults back in place.
  EXPECT_TRUE(find<Gtk::Widget>(bar, "insightsFiltersClear").is_visible());
}

// Rooms and care units that arrive, or a care unit unselected, leave the wide row's widgets as they stand (made
// again, the row took 20-44 ms of the loop at 2,000 rooms): its lists read their choices as they open, and an open
// one follows them.
TEST_F(EventFiltersViewTest, TheWideRowKeepsItsWidgetsAsRoomsAndUnitsChange) {
  auto& row = showPage(makeDropdownsSectionBodyWeb(eventDatePresets(), {}, services()));
  // The addresses are kept to tell whether later lookups find the very same widgets or
  // replacements.
  auto* rooms = &find<Gtk::Button>(row, "filterRooms");
  auto* units = &find<Gtk::Button>(row, "filterCareUnits");
  // The list is left open while the new unit and room arrive, to check that an open list follows
  // them.
  rooms->clicked();
  settle();
  auto east = world.roomset(*care, "rsE", "East");
  world.room(*care, east.get(), "r3", 3);
  settle();
  EXPECT_EQ(&find<Gtk::Button>(row, "filterRooms"), rooms);
  // The new item may come after settle() has returned, so the loop is pumped, for a bounded time,
  // until it shows.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return !findAll(window, "filterRoomsItem:r3").empty(); }));
  EXPECT_FALSE(findAll(window, "filterRoomsItem:r1").empty());
  // The label counts r3 at once, though nothing has clicked on it.
  EXPECT_EQ(find<Gtk::Label>(row, "filterRoomsLabel").get_text(), ulvi::roomCount(3));

  rooms->clicked();
  units->clicked();
  settle();
  // The unit starts selected, so this click takes it out of the selection.
  find<Gtk::Button>(window, "filterCareUnitsItem:Wing").clicked();
  settle();
  EXPECT_EQ(&find<Gtk::Button>(row, "filterCareUnits"), units);
  EXPECT_EQ(&find<Gtk::Button>(row, "filterRooms"), rooms);
  EXPECT_FALSE(world.filters->selectedRoomsets().contains("Wing"));
  units->clicked();
  rooms->clicked();
  settle();
  // With "Wing" unselected its room r1 is no longer offered, while r3 of "East" still is.
  EXPECT_TRUE(findAll(window, "filterRoomsItem:r1").empty());
  EXPECT_FALSE(findAll(window, "filterRoomsItem:r3").empty());
}

// No server behind: each reload ends in the store's error, which the row does not show.
struct NoClients final : ulvi::usecase::ServiceClients {
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> ulvicoreAt(const std::string&) const override { return nullptr; }
  std::shared_ptr<ulvi::ulvi_api::Swagger> openapiAt(const std::string&) const override { return nullptr; }
  std::shared_ptr<ulvi::ulvi_api::Swagger> openapi() const override { return nullptr; }
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> logistic() const override { return nullptr; }
};

// Opened on the alerts, the row makes the notification events' filters when that mode is first shown, and
// shows them then.
TEST_F(EventFiltersViewTest, TheNotificationFiltersComeWithTheirModeShown) {
  auto events = ulvi::NotificationEventsStore::create(
      {.useCase = std::make_shared<ulvi::usecase::GetNotificationEventsUseCase>(
           ulvi::usecase::GetNotificationEventsUseCase::Deps{.clients = std::make_shared<NoClients>()}),
       .timeZone = "UTC"});
  auto s = services();
  s.notificationEvents = events;
  base::rx::Observable<EventsViewMode> mode{EventsViewMode::alerts};
  // The row gets a function that reads the observable, not a fixed mode, so mode.set() alone is
  // enough to switch it.
  auto& row = showPage(makeDropdownsSectionBodyWeb(
      eventDatePresets(), [&mode] { return mode.get(); }, s));
  // Not made at all yet, rather than made and hidden: findAll would return a hidden entry too.
  EXPECT_TRUE(findAll(row, "notifSearch").empty());

  mode.set(EventsViewMode::notificationEvents);
  settle();
  ui::test::flush();
  EXPECT_TRUE(find<Gtk::Entry>(row, "notifSearch").is_visible());
  EXPECT_TRUE(find<Gtk::Button>(row, "notifFilterType").is_visible());
  EXPECT_TRUE(find<Gtk::Button>(row, "notifFiltersClear").is_visible());
  EXPECT_FALSE(find<Gtk::Widget>(row, "alertFiltersRow").is_visible());
}

TEST_F(EventFiltersViewTest, TheSearchFieldWritesOnEnterOnlyAndKeepsItsTextAcrossModes) {
  auto events = ulvi::NotificationEventsStore::create(
      {.useCase = std::make_shared<ulvi::usecase::GetNotificationEventsUseCase>(
           ulvi::usecase::GetNotificationEventsUseCase::Deps{.clients = std::make_shared<NoClients>()}),
       .timeZone = "UTC"});
  // Checks the fixture's organization first, so that a missing API or instance URL stops the test
  // here and not in some later expectation.
  ASSERT_TRUE(care->api() && care->apiInstanceUrl());
  auto s = services();
  s.notificationEvents = events;
  base::rx::Observable<EventsViewMode> mode{EventsViewMode::notificationEvents};
  auto& row = showPage(makeDropdownsSectionBodyWeb(
      eventDatePresets(), [&mode] { return mode.get(); }, s));
  auto& entry = find<Gtk::Entry>(row, "notifSearch");
  auto& clear = find<Gtk::Button>(row, "notifSearchClear");

  // The quotes, the space and the "&" must reach the store unchanged. set_text() emits only the
  // change of text, not the activation that Enter brings.
  entry.set_text(R"(a&b "c")");  // typed, not submitted
  settle();
  EXPECT_EQ(events->searchTerm(), "");
  EXPECT_FALSE(clear.get_visible());
  // The key is sent to the window, which hands it to the focused widget, so the entry needs the
  // focus first.
  entry.grab_focus();
  ui::test::sendKey(window, GDK_KEY_Return);
  settle();
  EXPECT_EQ(events->searchTerm(), R"(a&b "c")");
  // The clear button follows the submitted term, not the text in the field: it was hidden while
  // the text was only typed.
  EXPECT_TRUE(clear.get_visible());

  // The alert filters and back: the field still holds its text.
  mode.set(EventsViewMode::alerts);
  EXPECT_TRUE(find<Gtk::Widget>(row, "alertFiltersRow").is_visible());
  mode.set(EventsViewMode::notificationEvents);
  // Read through the reference taken before the switch, so the entry itself has to survive the
  // change of mode.
  EXPECT_EQ(entry.get_text(), R"(a&b "c")");

  clear.clicked();
  settle();
  EXPECT_EQ(entry.get_text(), "");
  EXPECT_EQ(events->searchTerm(), "");
  EXPECT_FALSE(clear.get_visible());

  // A second tap on the selected type clears the type filter.
  for (const char* expected : {"TwilioCall", ""}) {
    find<Gtk::Button>(row, "notifFilterType").clicked();
    find<Gtk::Button>(window, "notifFilterTypeItem:insights.notification_call").clicked();
    settle();
    // An unset type reads as "" through value_or, so one expectation serves both passes:
    // "TwilioCall" after the first tap, no value after the second.
    EXPECT_EQ(events->selectedNotificationType().value_or(""), expected);
  }
}

TEST_F(EventFiltersViewTest, TheResetDialogClearsTheOrganizationsDatesAndSwitchesOnce) {
  std::vector<std::string> cleared;
  DropdownsSectionOptions o;
  o.toolbar = toolbar(1280);
  // The label is taken by value, so it lives in the coroutine's own frame. The task only records
  // it, and `cleared` then shows how often and for which organization the dialog asked.
  o.clearCache = [&](std::string label) -> base::async::Task<void> {
    cleared.push_back(label);
    co_return;
  };
  auto& section = showPage(makeDropdownsSection(std::move(o), services()));
  find<Gtk::Button>(section, "eventsReloadButton").clicked();
  settle();
  ASSERT_EQ(host->dialogCount(), 1);
  find<Gtk::Button>(*host->dialogFrame(0), "resetCacheConfirm").clicked();
  settle();
  EXPECT_EQ(cleared, (std::vector<std::string>{"care"}));
  EXPECT_EQ(host->dialogCount(), 0);
  // An assertion, not an expectation, because the next line dereferences the snack bar.
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("warning"));
  // Compares pointers: after the reset the current organization is the same object as before.
  EXPECT_EQ(world.fleet->currentOrganization(), care);
}

}  // namespace
}  // namespace tevra::insights
