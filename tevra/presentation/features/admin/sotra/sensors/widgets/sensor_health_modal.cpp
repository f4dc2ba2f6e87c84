/*
 * Lays out the sensor health dialog and awaits its closing. The view builds three chart cards
 * once; after that a reaction on the store's samples copies titles and chart specs into them by
 * position, while separate observers redraw the source badge and the legends. The store is the one
 * piece of shared state: the view starts its first refresh in the constructor and disposes it in
 * the destructor, so the store's use ends with the dialog. The overload that takes a room builds a
 * store and hands over to the overload that takes one.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_health_modal.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/history_dialog_parts.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_health_store.h"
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

constexpr int kHealthChartHeight = 160;

// One chart card: bold title and legend dots on one row, then the chart.
struct HealthCard {
  // Plain pointers to widgets that sit in the dialog's containers, so copying a card into cards_
  // copies no widget.
  Gtk::Box* box = nullptr;
  charts::ChartView* chart = nullptr;
};

// Icon and bold label in the source's colour on a tint of it; none before the first refresh.
std::unique_ptr<Gtk::Widget> sourceBadge(FetchSource source) {
  if (source == FetchSource::none) return nullptr;
  // With none already excluded, whatever is not Bluetooth gets the backend look and text.
  const bool bt = source == FetchSource::bluetooth;
  auto pill = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  pill->set_name("sensorHealthBadge");
  pill->get_style_context()->add_class("history-source-badge");
  pill->get_style_context()->add_class(bt ? "tone-teal" : "tone-blue");
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(bt ? "bluetooth-active-symbolic" : "weather-overcast-symbolic", Gtk::ICON_SIZE_MENU);
  pill->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* label = ui::named<Gtk::Label>(
      "sensorHealthBadgeLabel", ui::tr(bt ? "sotra.sensors.health.badge.bt" : "sotra.sensors.health.badge.backend"));
  label->get_style_context()->add_class("semibold");
  pill->pack_start(*label, Gtk::PACK_SHRINK);
  pill->set_valign(Gtk::ALIGN_CENTER);
  // GTK 3 widgets start hidden, and this badge can be built after the view's own show_all() has
  // run, so it has to show itself and its children.
  pill->show_all();
  return pill;
}

class SensorHealthView : public Gtk::Box {
 public:
  SensorHealthView(std::shared_ptr<SensorHealthStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), store_(std::move(store)) {
    set_name("sensorHealthModal");
    set_border_width(16);
    const auto [w, h] = historyDialogSize(900, 640);
    set_size_request(w, h);
    // The callbacks tied to scope_ capture this raw pointer. That holds because scope_ is
    // destroyed before store_.
    auto* s = store_.get();
    auto header = historyHeader(
        scope_, "sensorHealth", "emblem-favorite-symbolic", ui::tr("sotra.sensors.health.title"),
        SensorHealthStore::windows(), [s] { return s->windowMinutes(); },
        [s](int minutes) { s->setWindow(minutes).detach(); });
    pack_start(*header.row, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    // The observer is a child widget, destroyed by the Gtk::Box base after the view's members are
    // gone, so it captures the shared pointer and not s.
    header.badgeSlot->pack_start(
        *Gtk::make_managed<ui::Observer>([keep = store_] { return sourceBadge(keep->fetch().source()); }),
        Gtk::PACK_SHRINK);
    scope_.connect(header.refresh->signal_clicked(), [s] { s->refresh().detach(); });
    scope_.connect(header.close->signal_clicked(), [handle] { handle.close(); });
    auto* refresh = header.refresh;

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    list->set_name("sensorHealthCharts");
    // The order has to match the order of the store's charts(), because showCharts() pairs cards
    // and charts by index alone: charts()[0] lands in the cpu card, charts()[2] in the temperature
    // card.
    for (const char* name : {"sensorHealthChart.cpu", "sensorHealthChart.ram", "sensorHealthChart.temperature"}) {
      HealthCard card;
      card.box = ui::named<Gtk::Box>(name, Gtk::ORIENTATION_VERTICAL, 4);
      card.box->get_style_context()->add_class("history-chart-card");
      auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* title = Gtk::make_managed<Gtk::Label>();
      title->get_style_context()->add_class("title-small");
      title->set_xalign(0);
      top->pack_start(*title, Gtk::PACK_SHRINK);
      // The card is not yet in cards_, so the current size is its own index: 0 on the first pass,
      // 2 on the last. It is captured by value because the legend is built again later.
      const std::size_t index = cards_.size();
      // The children outlive the view's members: they hold the store themselves.
      top->pack_start(*Gtk::make_managed<ui::Observer>([s = store_, index]() -> std::unique_ptr<Gtk::Widget> {
        const auto& built = s->charts();
        // Until the store has built a chart for this index there is no legend to draw, and a chart
        // without legend entries gets no row either.
        if (index >= built.size() || built[index].legend.empty()) return nullptr;
        std::vector<charts::LegendEntry> legend;
        for (const auto& [color, label] : built[index].legend) legend.push_back({color, label});
        auto row = charts::makeLegendRow(legend);
        row->show_all();
        return row;
      }),
                      Gtk::PACK_SHRINK);
      card.box->pack_start(*top, Gtk::PACK_SHRINK);
      card.chart = ui::named<charts::ChartView>(std::string(name) + ".chart", kHealthChartHeight);
      card.box->pack_start(*card.chart, Gtk::PACK_SHRINK);
      list->pack_start(*card.box, Gtk::PACK_SHRINK);
      titles_.push_back(title);
      cards_.push_back(card);
    }
    scroller->add(*list);
    pack_start(*historyBody(
                   scope_, "sensorHealth", store_, store_->fetch(), "sotra.sensors.health.loading",
                   "sotra.sensors.health.empty", [s] { return s->samples().empty(); }, scroller),
               Gtk::PACK_EXPAND_WIDGET);
    show_all();

    // A refresh cannot be started from this button while another fetch is still loading.
    ui::bind(scope_, refresh->property_sensitive(), [s] { return !s->fetch().loading(); });
    // The samples serve as the trigger; showCharts() ignores their value and reads the finished
    // charts from the store.
    scope_.react([s] { return s->samples(); }, [this](const std::vector<HealthPoint>&) { showCharts(); });
    // The first refresh starts with the dialog.
    store_->refresh().detach();
  }
  // Members are still alive in the destructor body, so the store can be disposed here however the
  // dialog came to be closed.
  ~SensorHealthView() override { store_->dispose(); }

 private:
  void showCharts() {
    const auto& built = store_->charts();  // an effect: not tracked
    // Stops at the shorter of the two lists, so a card without a matching chart keeps what it
    // showed before.
    for (std::size_t i = 0; i < cards_.size() && i < built.size(); ++i) {
      titles_[i]->set_text(ui::tr(built[i].title));
      cards_[i].chart->setSpec(built[i].spec);
      cards_[i].chart->get_accessible()->set_name(ui::tr(built[i].title));
      std::string lines = ui::tr("sotra.sensors.chart.lines");
      // 7 is the length of "{count}". For a chart with two lines the placeholder becomes "2"; a
      // translation without the placeholder is used as it stands.
      if (const auto at = lines.find("{count}"); at != std::string::npos)
        lines.replace(at, 7, std::to_string(built[i].spec.lines.size()));
      cards_[i].chart->get_accessible()->set_description(lines);
    }
  }

  std::shared_ptr<SensorHealthStore> store_;
  std::vector<Gtk::Label*> titles_;
  std::vector<HealthCard> cards_;
  // Declared last and therefore destroyed first, which ends the reactions while the store, titles
  // and cards they use still exist.
  ui::Scope scope_;
};

}  // namespace

base::async::Task<void> SensorHealthModal::show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
  auto store = SensorHealthStore::create(HistoryServices::fromLocator(ulvi::di::ServiceLocator::current(), room));
  auto shown = show(host, std::move(store));
  co_await shown;
}

// The host is taken by reference and has to exist when the coroutine opens the dialog. The builder
// holds the store by shared pointer until the view takes its own share, and the dialog's answer is
// dropped because closing carries no result.
base::async::Task<void> SensorHealthModal::show(ui::OverlayHost& host, std::shared_ptr<SensorHealthStore> store) {
  auto options = panelPlacement("SensorHealthModal");
  options.borderRadius = 20;
  auto opening = host.openDialog(
      [store](ui::DialogHandle handle) { return std::make_unique<SensorHealthView>(store, handle); }, options);
  (void)co_await opening;
}

}  // namespace tevra::admin::sotra
