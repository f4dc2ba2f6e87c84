/*
 * Builds the statistics page as a GTK box that redraws itself in pieces. An outer observer depends
 * on the width class alone and lays out the whole page, while inner observers for the period chip,
 * status row, error line and two tile groups read the stores and replace just their own part.
 * Input runs the other way: the filter bar and the refresh and retry buttons reload the statistics
 * store, whose new state comes back through those observers. Tooltips live outside the page's
 * widget tree, so the page has to remove them itself when it goes.
 */
#include "tevra/presentation/features/insights/statistics_screen/statistics_screen.h"

#include <fmt/format.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <string>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/i18n/local_time.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/insights/charts/statistics_charts.h"
#include "tevra/presentation/features/insights/event_filters_view.h"
#include "tevra/presentation/features/insights/statistics_screen/room_statistics_table.h"
#include "tevra/presentation/features/insights/statistics_screen/statistics_widgets.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "tevra/presentation/features/insights/store/statistics_screen_model.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::insights {

namespace {

// Window width classes the page switches on.
enum class PageWidth { compact, medium, wide };
// Folds the shared width classes into the three layouts used here. A class without a case of its
// own falls to wide, so a new narrow class would need a case here.
PageWidth pageWidthOf(double width) {
  switch (ui::widthClass(width)) {
    case ui::WidthClass::sizeM:
      return PageWidth::compact;
    case ui::WidthClass::sizeL:
      return PageWidth::medium;
    default:
      return PageWidth::wide;
  }
}

// The lambdas given to child observers and buttons capture `this`, so those widgets have to stay
// inside the page and not be handed elsewhere.
class StatisticsScreenView final : public Gtk::Box {
 public:
  StatisticsScreenView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), scheduler_(base::async::Scheduler::current()) {
    set_name("statisticsScreen");
    auto& locator = ulvi::di::ServiceLocator::current();
    // Either store may be null, and the page still builds. Without the statistics store there is
    // no period chip, there are no detection tiles and the medians read "0s"; without the filter
    // store the detection tiles are missing too and the chip gets an empty unit list.
    statistics_ = locator.tryGet<ulvi::StatisticsStore>();
    filters_ = locator.tryGet<ulvi::AlertFilterStore>();
    tracking_.initEventTracking("statistics_insights_screen");
    // Showing the statistics is what lets the store make its first load.
    if (statistics_) statistics_->observe();
    // Set before the observer below exists, so its first build uses the class measured here and
    // not the field's wide default.
    width_.set(pageWidthOf(ui::contextWidth(*this)));

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // The content never sets the window's least width: a narrower window lays the page out anew.
    scroller->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_AUTOMATIC);
    // Taps that no control takes land here and clear the tooltip.
    auto* tapArea = ui::named<Gtk::EventBox>("statisticsTapArea");
    tapArea->add_events(Gdk::BUTTON_PRESS_MASK);
    scope_.connect(tapArea->signal_button_press_event(), [](GdkEventButton*) {
      StatisticsTooltipManager::removeAllTooltips();
      // False lets the press travel on to the widgets above. A control that returns true for its
      // own press, as the info icon of a tile does, keeps that press from arriving here.
      return false;
    });
    tapArea->add(*Gtk::make_managed<ui::Observer>([this] {
      // This is the outer observer's one tracked read. content() runs untracked, because a store
      // value read there would otherwise subscribe this observer, and a change of it would rebuild
      // the whole page, filter bar included.
      const PageWidth width = width_.get();
      return base::rx::untracked([&] { return content(width); });
    }));
    scroller->add(*tapArea);
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) {
      // Allocations also come for changes that leave the layout alone, so work is posted just when
      // the class differs: going from 590 to 610 px leaves the compact class, going from 590 to
      // 580 px does not. peek() reads the value without subscribing.
      if (pageWidthOf(ui::contextWidth(*this)) == width_.peek() || relayoutPending_) return;
      relayoutPending_ = true;
      // The rebuild replaces child widgets, which must not happen in the middle of the allocation
      // that is placing them, so it is posted. The flag folds several allocations into one task,
      // and the task measures the width again, so it applies the latest one.
      relayout_ = scheduler_.post([this] {
        // Cleared before the width is set: the rebuild can bring on another allocation, which must
        // be free to post again.
        relayoutPending_ = false;
        width_.set(pageWidthOf(ui::contextWidth(*this)));
      });
    });
    show_all();
  }

  // The page's own signal handlers are cut first, so none runs on a half-destroyed object. The
  // tooltips go next, while the store is still held, because their content reads it through a raw
  // pointer and their state outlives the page.
  ~StatisticsScreenView() override {
    scope_.release();
    StatisticsTooltipManager::removeAllTooltips();
    tracking_.dispose();
  }

 private:
  // Lays out the whole page for one width class. The pixel width is read once here and captured by
  // the tile observers, so it stays as it was at this build until the class changes; the cards and
  // tiles use it just to find their class.
  std::unique_ptr<Gtk::Widget> content(PageWidth width) {
    const double windowWidth = ui::contextWidth(*this);
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    page->set_name("statisticsContent");
    page->get_style_context()->add_class("statistics-page");
    if (width != PageWidth::wide) {
      auto* title = ui::named<Gtk::Label>("statisticsPageTitle", ui::tr("tevra.page.title.statistics"));
      title->get_style_context()->add_class("statistics-page-title");
      title->set_xalign(0);
      title->set_margin_start(16);
      title->set_margin_top(16);
      page->pack_start(*title, Gtk::PACK_SHRINK);
    }
    // release() with Gtk::manage() passes a widget from its unique_ptr to the container, which
    // deletes it along with itself. The cards and the table below are handed over in the same way.
    page->pack_start(*Gtk::manage(filterBar(windowWidth).release()), Gtk::PACK_SHRINK);
    // Each of these three gets an observer of its own, so a load that starts or fails redraws a
    // line and leaves the filter bar and the charts standing.
    page->pack_start(*Gtk::make_managed<ui::Observer>([this] { return rangeSummary(); }), Gtk::PACK_SHRINK);
    page->pack_start(*Gtk::make_managed<ui::Observer>([this] { return statusRow(); }), Gtk::PACK_SHRINK);
    page->pack_start(*Gtk::make_managed<ui::Observer>([this] { return errorLine(); }), Gtk::PACK_SHRINK);

    auto* summaries = Gtk::make_managed<Gtk::Box>(
        width == PageWidth::compact ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 0);
    summaries->set_name("statisticsSummaryCards");
    summaries->set_homogeneous(width != PageWidth::compact);
    auto detections = makeStatisticsWidgetWrapper(
        std::make_unique<ui::Observer>([this, windowWidth] { return detectionTiles(windowWidth); }),
        ui::tr("insights.ulvi.detections"), windowWidth);
    detections->set_name("statisticsDetections");
    summaries->pack_start(*Gtk::manage(detections.release()), Gtk::PACK_EXPAND_WIDGET);
    auto notifications = makeStatisticsWidgetWrapper(
        std::make_unique<ui::Observer>([this, windowWidth] { return notificationTiles(windowWidth); }),
        ui::tr("insights.ulvi.notifications"), windowWidth);
    notifications->set_name("statisticsNotifications");
    summaries->pack_start(*Gtk::manage(notifications.release()), Gtk::PACK_EXPAND_WIDGET);
    page->pack_start(*summaries, Gtk::PACK_SHRINK);

    // Charts need more room than tiles, so they stand side by side in the wide layout alone. At
    // medium width the summary cards already share a row while the charts are still stacked.
    auto* charts = Gtk::make_managed<Gtk::Box>(
        width == PageWidth::wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL, 0);
    charts->set_name("statisticsChartCards");
    charts->set_homogeneous(width == PageWidth::wide);
    auto history =
        makeStatisticsWidgetWrapper(makeRealEventHistoryChart(), ui::tr("insights.event.history"), windowWidth);
    history->set_name("statisticsEventHistoryCard");
    charts->pack_start(*Gtk::manage(history.release()), Gtk::PACK_EXPAND_WIDGET);
    auto hours = makeStatisticsWidgetWrapper(
        makeRealHoursDistributionChart(),
        ui::tr("insights.statistics.hourly_distribution") + " " + ui::tr("insights.statistics.local_time"),
        windowWidth);
    hours->set_name("statisticsHoursCard");
    charts->pack_start(*Gtk::manage(hours.release()), Gtk::PACK_EXPAND_WIDGET);
    page->pack_start(*charts, Gtk::PACK_SHRINK);

    if (width == PageWidth::compact) {
      auto* heading = ui::named<Gtk::Label>("statisticsAlertRateHeading", ui::tr("insights.statistics.alert_rate"));
      heading->get_style_context()->add_class("statistics-page-title");
      heading->set_xalign(0);
      heading->set_margin_start(8);
      page->pack_start(*heading, Gtk::PACK_SHRINK);
    }
    // The table changes layout at 600 px, which is also where the compact class ends, so the
    // rebuild on a class change gives it a fresh width when it matters.
    page->pack_start(*Gtk::manage(makeRealAlertRateSection(windowWidth).release()), Gtk::PACK_SHRINK);
    page->show_all();
    return page;
  }

  std::unique_ptr<Gtk::Widget> filterBar(double windowWidth) {
    InsightsFiltersBarOptions options;
    options.datePresets = statisticsDatePresets();
    // The clock is read at each call and not when the bar is built, so a page left open past
    // midnight still works out its ranges from the current time.
    options.rangeForLabel = [](std::string label) {
      return statisticsRangeForLabel(label, base::sys::Clock::current().now());
    };
    options.onFiltersChanged = [this] { onFiltersChanged(); };
    auto services = EventFilterServices::fromLocator();
    services.width = windowWidth;
    return makeInsightsFiltersBar(std::move(options), std::move(services));
  }

  // Copies the filter's period into the statistics store and then reloads it. The period has to be
  // in place before refresh(), or the load would start with the old one. The task is detached:
  // nothing waits for it here, and loading, figures and errors show up through the observers.
  void onFiltersChanged() {
    tracking_.trackUserAction("filter_changed", "Filter changed in statistics view");
    if (!statistics_ || !filters_) return;
    statistics_->setDateRange(filters_->dateRange());
    if (const auto option = filters_->selectedDateOption()) statistics_->setDateOption(*option);
    statistics_->refresh().detach();
  }

  // Runs inside the observer of rangeSummary(), so reading the selection here also makes the chip
  // follow it.
  std::vector<std::string> selectedUnits() const {
    std::vector<std::string> units;
    if (filters_)
      for (const auto& u : filters_->selectedRoomsets()) units.push_back(u);
    return units;
  }

  std::unique_ptr<Gtk::Widget> rangeSummary() {
    const auto range = statistics_ ? statistics_->dateRange() : std::nullopt;
    const auto units = selectedUnits();
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    // Without a period the box stays empty but is still returned, so the observer has a widget to
    // show.
    if (range) {
      auto* chip = ui::named<Gtk::Label>("statisticsRangeSummary",
                                         statisticsRangeSummary(*range, units, base::sys::Clock::current().now()));
      chip->get_style_context()->add_class("statistics-range-chip");
      chip->set_margin_start(16);
      box->pack_start(*chip, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  std::unique_ptr<Gtk::Widget> statusRow() {
    const bool starting = statistics_ && statistics_->isStarting();
    const bool loading = statistics_ && statistics_->isLoading();
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_END);
    row->set_margin_end(16);
    std::string time = ui::tr("common.status.loading");
    if (!starting) {
      // The time is the clock's at the moment this row is built. The row is rebuilt when the
      // starting or loading state changes, so the end of a load brings a new time. Both parts are
      // padded to two digits: 9 and 5 give "09:05".
      const auto now = base::i18n::toLocal(base::sys::Clock::current().now());
      time = fmt::format("{:02}:{:02}", now.hour, now.minute);
    }
    row->pack_start(*ui::named<Gtk::Label>("statisticsLastUpdated", ui::tr("tevra.last_updated") + ": " + time),
                    Gtk::PACK_SHRINK);
    auto* refresh = ui::named<Gtk::Button>("statisticsRefreshButton");
    refresh->set_relief(Gtk::RELIEF_NONE);
    refresh->set_tooltip_text(ui::tr("tevra.refresh"));
    refresh->get_accessible()->set_name(ui::tr("tevra.refresh"));
    if (loading) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(16, 16);
      spinner->start();
      refresh->add(*spinner);
    } else {
      refresh->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
    }
    // Greyed out during a load, so a second click cannot start another refresh on top of the
    // first.
    refresh->set_sensitive(!loading);
    refresh->signal_clicked().connect([this] { onRefresh(); });
    row->pack_start(*refresh, Gtk::PACK_SHRINK);
    row->show_all();
    return row;
  }

  // Shared by the refresh button and the retry button of the error line, so a retry is tracked as
  // a manual refresh too.
  void onRefresh() {
    tracking_.trackButtonClick("refresh_statistics_button");
    tracking_.trackUserAction("manual_refresh_statistics", "Manual refresh triggered");
    ulvi::Logger::instance().alert("🔄 Manual refresh triggered");
    if (statistics_) statistics_->refresh().detach();
  }

  // A failed load keeps the figures on the page; this line says so and offers another try.
  std::unique_ptr<Gtk::Widget> errorLine() {
    // The store's error is a translation key and not finished text, hence the ui::tr() below.
    const auto error = statistics_ ? statistics_->error() : std::nullopt;
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (error) {
      row->set_name("statisticsError");
      row->get_style_context()->add_class("statistics-error");
      row->set_margin_start(16);
      row->pack_start(*Gtk::make_managed<Gtk::Image>("dialog-warning-symbolic", Gtk::ICON_SIZE_BUTTON),
                      Gtk::PACK_SHRINK);
      row->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr(*error)), Gtk::PACK_SHRINK);
      auto* retry = ui::named<Gtk::Button>("statisticsRetryButton", ui::tr("common.retry"));
      retry->signal_clicked().connect([this] { onRefresh(); });
      row->pack_start(*retry, Gtk::PACK_SHRINK);
    }
    row->show_all();
    return row;
  }

  // Reads the filter and the totals tracked, so the tiles follow both. Without either store the
  // section is empty.
  std::unique_ptr<Gtk::Widget> detectionTiles(double windowWidth) {
    std::vector<StatisticsInfoTile> tiles;
    if (filters_ && statistics_) {
      const auto& selected = filters_->selectedAlertTypes();
      const bool loading = statistics_->awaitingFigures();
      for (const auto& type : filters_->defaultAlertTypes()) {
        // An empty selection means no restriction, so the default types all get a tile. With just
        // the fall type selected, the loop skips the rest and one tile remains. The tiles keep the
        // order of the default list, whatever the order of selection.
        if (!selected.empty() && !selected.contains(std::string(type.name()))) continue;
        std::string value;
        if (type == ulvi::AlertType::fall) value = std::to_string(statistics_->totalFalls());
        if (type == ulvi::AlertType::bedExit) value = std::to_string(statistics_->totalBedExits());
        if (type == ulvi::AlertType::longTermMissing) value = std::to_string(statistics_->totalLongTermMissing());
        if (type == ulvi::AlertType::noBedReturn) value = std::to_string(statistics_->totalNoBedReturn());
        tiles.push_back(StatisticsInfoTile{.iconAsset = alertTypeIconPath(type),
                                           .tooltipType = StatisticsTooltipType::alertResponseTime,
                                           .title = type.getName(),
                                           .value = value,
                                           .description = std::nullopt,
                                           .loading = loading});
      }
    }
    // The figures have been read by now. Building the widgets untracked keeps anything read along
    // the way from becoming a further reason to redraw.
    return base::rx::untracked(
        [&] { return makeStatisticsInfoSection(std::move(tiles), windowWidth, statistics_.get()); });
  }

  std::unique_ptr<Gtk::Widget> notificationTiles(double windowWidth) {
    const auto stats = statistics_ ? statistics_->statistics() : nullptr;
    const bool loading = statistics_ && statistics_->awaitingFigures();
    // A missing model and a model without a median both read "0s", the same text the tooltip uses
    // for a missing figure.
    auto median = [](const std::optional<ulvi::SimpleStatsModel>& m) {
      return m && m->median ? m->median->toDisplayString() : std::string("0s");
    };
    // Both tiles carry a description, which is what gives them an info icon; tooltipType then
    // picks the figures its card shows. The detection tiles have none and so open no card.
    std::vector<StatisticsInfoTile> tiles{
        {.iconAsset = "assets/icons/v2/phone.svg",
         .tooltipType = StatisticsTooltipType::callResponseTime,
         .title = ui::tr("insights.statistics.median_call_response"),
         .value = median(stats ? stats->callResponseTime : std::nullopt),
         .description = ui::tr("insights.statistics.median_call_response.description"),
         .loading = loading},
        {.iconAsset = "assets/icons/v2/alert_exclamation.svg",
         .tooltipType = StatisticsTooltipType::alertResponseTime,
         .title = ui::tr("insights.statistics.median_alert_response"),
         .value = median(stats ? stats->alertResponseTime : std::nullopt),
         .description = ui::tr("insights.statistics.median_alert_response.description"),
         .loading = loading},
    };
    return base::rx::untracked(
        [&] { return makeStatisticsInfoSection(std::move(tiles), windowWidth, statistics_.get()); });
  }

  base::async::Scheduler& scheduler_;
  // Shared ownership keeps the store alive while the page stands; the tiles and their tooltips
  // receive it as a raw pointer and rely on that.
  std::shared_ptr<ulvi::StatisticsStore> statistics_;
  std::shared_ptr<ulvi::AlertFilterStore> filters_;
  ulvi::EventTrackingMixin tracking_;
  base::rx::Observable<PageWidth> width_{PageWidth::wide, "_StatisticsScreenState.width"};
  // True from the posting of a relayout until it runs, so at most one is waiting.
  bool relayoutPending_ = false;
  base::async::TimerHandle relayout_;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeStatisticsScreenBody() { return std::make_unique<StatisticsScreenView>(); }

// In the wide layout the body carries no page title of its own, so there the title comes from this
// scaffold.
std::unique_ptr<Gtk::Widget> makeStatisticsScreen() {
  return ui::makeKarvoScaffold(makeStatisticsScreenBody(),
                               {.title = ui::tr("tevra.page.title.statistics"), .backgroundClass = {}});
}

}  // namespace tevra::insights
