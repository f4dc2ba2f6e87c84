/*
 * Lays out the Wi-Fi history dialog, a chart beside a filterable legend whose rows switch lines on
 * and off. The loop runs through the store: a click on a row toggles a BSSID there, the changed
 * selection triggers the chart's reaction, and the observer redraws the rows with their colours.
 * The filter text also goes to the store, which decides what is listed. The view starts the first
 * refresh in its constructor and disposes the store in its destructor.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/wifi_signal_history_view.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/separator.h>

#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/history_dialog_parts.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/wifi_history_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/charts/view/chart_view.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {

namespace {

// Replaces the first occurrence of the placeholder and leaves a text without it unchanged. The
// text is taken by value, so calls can be nested, one for each placeholder.
std::string withValue(std::string text, const std::string& what, const std::string& with) {
  if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// "12 BSSIDs · 5 on chart": the listed entries and the whole selection.
std::string legendCount(std::size_t listed, std::size_t selected) {
  // The listed count alone picks the singular text; the selection can be larger than the list, as
  // a filter may hide chosen entries. With 1 listed and 3 selected the singular text is filled
  // with n = 1 and k = 3.
  const std::string key = listed == 1 ? "sotra.sensors.wifi_history.count.one" : "sotra.sensors.wifi_history.count";
  return withValue(withValue(ui::tr(key), "{n}", std::to_string(listed)), "{k}", std::to_string(selected));
}

class WifiHistoryDialogView : public Gtk::Box {
 public:
  WifiHistoryDialogView(std::shared_ptr<WifiHistoryStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), store_(std::move(store)) {
    set_name("wifiSignalHistoryView");
    set_border_width(16);
    const auto [w, h] = historyDialogSize(900, 600);
    set_size_request(w, h);
    // For callbacks bound to scope_, which is destroyed before store_; the rows, which live
    // longer, get a shared pointer instead.
    auto* s = store_.get();
    auto header = historyHeader(
        scope_, "wifiHistory", "network-wireless-connected-symbolic", ui::tr("sotra.sensors.wifi_history.title"),
        WifiHistoryStore::windows(), [s] { return s->windowMinutes(); },
        [s](int minutes) { s->setWindow(minutes).detach(); });
    pack_start(*header.row, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    scope_.connect(header.refresh->signal_clicked(), [s] { s->refresh().detach(); });
    scope_.connect(header.close->signal_clicked(), [handle] { handle.close(); });
    auto* refresh = header.refresh;

    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    // Kept in a member because the reaction below hands new specs to this same chart; it is not
    // rebuilt when the data changes.
    chart_ = ui::named<charts::ChartView>("wifiHistoryChart", 200);
    chart_->set_vexpand(true);
    chart_->get_accessible()->set_name(ui::tr("sotra.sensors.wifi_history.title"));
    content->pack_start(*chart_, Gtk::PACK_EXPAND_WIDGET);
    content->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    content->pack_start(*legend(), Gtk::PACK_SHRINK);
    // The chart and the legend are passed in as one content widget, so the loading and empty
    // states concern both together. Empty is judged by the scans, not by the filtered list.
    pack_start(*historyBody(
                   scope_, "wifiHistory", store_, store_->fetch(), "sotra.sensors.wifi_history.loading",
                   "sotra.sensors.wifi_history.empty", [s] { return s->scans().empty(); }, content),
               Gtk::PACK_EXPAND_WIDGET);
    show_all();

    // Insensitive while a fetch is loading, so this button cannot start another on top of it.
    ui::bind(scope_, refresh->property_sensitive(), [s] { return !s->fetch().loading(); });
    scope_.react(
        // The chart follows the scans and the selection.
        [s] { return std::make_pair(s->scans(), s->selection()); },
        [this](const std::pair<std::vector<WifiScan>, std::vector<std::string>>&) {
          // Reading the chart untracked keeps the dependencies to the two values named above.
          chart_->setSpec(base::rx::untracked([&] { return store_->chart(); }));
          std::string lines = ui::tr("sotra.sensors.chart.lines");
          // The spoken description counts the selected BSSIDs: with three chosen, "{count}", which
          // is 7 characters long, becomes "3".
          if (const auto at = lines.find("{count}"); at != std::string::npos)
            lines.replace(at, 7, std::to_string(store_->selection().size()));
          chart_->get_accessible()->set_description(lines);
        });
    store_->refresh().detach();
  }
  // Runs while the members still exist, whichever way the dialog was closed.
  ~WifiHistoryDialogView() override { store_->dispose(); }

 private:
  // Builds the fixed frame of the legend once, with filter, count and scroller. The rows alone are
  // rebuilt, so the filter entry keeps its focus and cursor while the list changes under it.
  Gtk::Widget* legend() {
    auto* s = store_.get();
    auto* box = ui::named<Gtk::Box>("wifiHistoryLegend", Gtk::ORIENTATION_VERTICAL, 6);
    box->set_size_request(260, -1);
    box->set_margin_start(8);
    auto* filter = ui::named<Gtk::SearchEntry>("wifiHistoryFilter");
    filter->set_placeholder_text(ui::tr("sotra.sensors.wifi_history.filter"));
    filter->get_accessible()->set_name(ui::tr("sotra.sensors.wifi_history.filter"));
    scope_.connect(filter->signal_changed(), [s, filter] { s->setFilter(filter->get_text()); });
    box->pack_start(*filter, Gtk::PACK_SHRINK);
    auto* count = ui::named<Gtk::Label>("wifiHistoryCount");
    count->set_xalign(0);
    count->get_style_context()->add_class("secondary-text");
    box->pack_start(*count, Gtk::PACK_SHRINK);
    // Follows the filter, the scans and the selection through the two store calls, and compares
    // the finished text, not the lists.
    scope_.react([s] { return legendCount(s->listed().size(), s->selection().size()); },
                 [count](const std::string& text) { count->set_text(text); });
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // The rows outlive the view's members: they hold the store themselves.
    scroller->add(*Gtk::make_managed<ui::Observer>([keep = store_] { return rows(keep.get()); }));
    box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    return box;
  }

  // Static, so it cannot touch members of the view, which may already be gone when the observer
  // runs. It works on the store that the observer's lambda keeps alive.
  static std::unique_ptr<Gtk::Widget> rows(WifiHistoryStore* s) {
    auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    list->set_name("wifiHistoryRows");
    for (const auto& e : s->listed()) {
      auto* row = ui::named<Gtk::Button>("wifiHistoryRow." + e.bssid);
      row->set_relief(Gtk::RELIEF_NONE);
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      // A colour exists for a BSSID that is drawn on the chart. Without one the row gets a grey
      // dot, and further down an empty accessible description.
      const auto color = s->colorFor(e.bssid);
      line->pack_start(*charts::makeColorDot(color ? *color : charts::Color::hex(0xE0E0E0), 12), Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      const std::string ssid = e.ssid.empty() ? ui::tr("sotra.sensors.wifi_history.no_ssid") : e.ssid;
      auto* name = Gtk::make_managed<Gtk::Label>(ssid);
      name->set_xalign(0);
      name->set_ellipsize(Pango::ELLIPSIZE_END);
      name->get_style_context()->add_class("wifi-legend-ssid");
      if (e.inUse) name->get_style_context()->add_class("in-use");
      texts->pack_start(*name, Gtk::PACK_SHRINK);
      const std::string meta =
          e.bssid + " · last " + std::to_string(e.lastSignal) + " · " + std::to_string(e.count) + "×";
      auto* facts = Gtk::make_managed<Gtk::Label>(meta);
      facts->set_xalign(0);
      facts->set_line_wrap(true);
      // A BSSID has no spaces to break at, so wrapping may also split inside a word to stay within
      // the narrow column.
      facts->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      facts->get_style_context()->add_class("wifi-legend-meta");
      texts->pack_start(*facts, Gtk::PACK_SHRINK);
      line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      row->add(*line);
      row->get_accessible()->set_name(ssid + " " + e.bssid);
      row->get_accessible()->set_description(color ? ui::tr("sotra.sensors.chart.on_chart") : std::string());
      // The handler runs long after this loop, so it needs its own copy of the BSSID and not a
      // reference into the list.
      const std::string bssid = e.bssid;
      row->signal_clicked().connect([s, bssid] { s->toggle(bssid); });
      list->pack_start(*row, Gtk::PACK_SHRINK);
    }
    // Rows rebuilt after the dialog is on screen start hidden in GTK 3, so the new list shows
    // itself.
    list->show_all();
    return list;
  }

  std::shared_ptr<WifiHistoryStore> store_;
  charts::ChartView* chart_ = nullptr;
  // Destroyed before the store and the chart pointer because it is declared last, which stops the
  // reactions that use them.
  ui::Scope scope_;
};

}  // namespace

// Builds the store from the services of the current locator and the given room, then completes
// when the inner dialog does.
base::async::Task<void> WifiSignalHistoryView::show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
  auto store = WifiHistoryStore::create(HistoryServices::fromLocator(ulvi::di::ServiceLocator::current(), room));
  auto shown = show(host, std::move(store));
  co_await shown;
}

// The builder captures the store by shared pointer, so it is alive whenever the host calls it. The
// answer is discarded, as the dialog has nothing to report.
base::async::Task<void> WifiSignalHistoryView::show(ui::OverlayHost& host, std::shared_ptr<WifiHistoryStore> store) {
  auto options = panelPlacement("WifiSignalHistoryView");
  options.borderRadius = 20;
  auto opening = host.openDialog(
      [store](ui::DialogHandle handle) { return std::make_unique<WifiHistoryDialogView>(store, handle); }, options);
  (void)co_await opening;
}

}  // namespace tevra::admin::sotra
