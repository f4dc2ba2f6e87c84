/*
 * Puts a Bluetooth diagnostic run into a modal dialog. The shorter show() builds the services and
 * the store from the room and hands them to the longer one, which opens the dialog, waits for it
 * to end and closes the store. The view keeps no run state of its own: its Observer children read
 * the client, outcome, checks and flags from the store and rebuild their part of the dialog, while
 * the buttons call back into the store. Both the view's destructor and show() close the store, so
 * close() can run twice on the same one.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/diagnose_sensor_panel.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/bt_diagnostic_report_view.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/bt_tool_parts.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/diagnose_sensor_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/quick_bt_toolbox.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

// The Observer closures reach the store through a raw pointer or through this; store_ is the
// owning reference behind them.
class DiagnoseSensorView : public Gtk::Box {
 public:
  DiagnoseSensorView(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                     std::shared_ptr<DiagnoseSensorStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
        host_(host),
        room_(std::move(room)),
        store_(std::move(store)),
        handle_(std::move(handle)) {
    set_name("diagnoseSensorPanel");
    set_border_width(20);
    set_size_request(500, -1);
    pack_start(*btToolTitle("tools-check-spelling-symbolic", "sotra.sensors.diagnose.title"), Gtk::PACK_SHRINK);
    pack_start(*btToolSubtitle(*room_), Gtk::PACK_SHRINK);
    auto* s = store_.get();
    // The link panel is rebuilt only when the held client changes.
    pack_start(*Gtk::make_managed<ui::Observer>([s]() -> std::unique_ptr<Gtk::Widget> {
      auto client = s->client();
      // Until the store holds a client there is no link to show, so a short explanation takes the
      // panel's place.
      if (!client) {
        auto idle = std::make_unique<Gtk::Label>(ui::tr("sotra.sensors.diagnose.idle.description"));
        idle->set_name("diagnoseIdle");
        idle->set_xalign(0);
        idle->set_line_wrap(true);
        idle->get_style_context()->add_class("secondary-text");
        idle->show();
        return idle;
      }
      return makeBtStatusPanel(client);
    }),
               Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<ui::Observer>([s]() -> std::unique_ptr<Gtk::Widget> {
      // Only the presence of an outcome is tested, so the banner text is the same whichever value
      // it holds. Returning null leaves the slot empty.
      if (!s->outcome()) return nullptr;
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      box->set_name("diagnoseOutcome");
      box->get_style_context()->add_class("info-banner");
      box->get_style_context()->add_class("tone-orange");
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("dialog-warning-symbolic", Gtk::ICON_SIZE_BUTTON);
      icon->get_style_context()->add_class("tone-orange");
      box->pack_start(*icon, Gtk::PACK_SHRINK);
      box->pack_start(*panelText(ui::tr("sotra.sensors.diagnose.outcome.not_visible_bt")), Gtk::PACK_EXPAND_WIDGET);
      box->show_all();
      return box;
    }),
               Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // The report takes the height it needs up to 420 pixels and scrolls beyond that. With the
    // horizontal policy NEVER, a wide row widens the dialog instead of scrolling sideways.
    scroller->set_propagate_natural_height(true);
    scroller->set_max_content_height(420);
    scroller->add(*Gtk::make_managed<ui::Observer>([this, s]() -> std::unique_ptr<Gtk::Widget> {
      const auto& checks = s->checks();
      if (checks.empty()) return nullptr;
      return makeBtDiagnosticReportView(host_, checks);
    }));
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*Gtk::make_managed<ui::Observer>([this] { return buttons(); }), Gtk::PACK_SHRINK);
    // A pop attempt ends the dialog the same way as the close button. The handle is captured by
    // value, so the callback does not depend on the view.
    handle_.onPopAttempt([h = handle_] { h.close(); });
    show_all();
  }
  // Tied to the widget's lifetime, so the store is closed however the dialog went away.
  ~DiagnoseSensorView() override { store_->close(); }

 private:
  // Reads all four values before any branch, so the row depends on each of them whichever buttons
  // it ends up with. Before a run it holds cancel and start; during a run start is insensitive and
  // send is absent; after a run with checks it holds close, send and again.
  std::unique_ptr<Gtk::Widget> buttons() {
    auto* s = store_.get();
    const bool hasChecks = !s->checks().empty();
    const bool hasOutcome = s->outcome().has_value();
    const bool running = s->running();
    const bool sending = s->sending();
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_END);
    // The label changes from cancel to close once there is a check or an outcome to look at; the
    // click does the same in both cases.
    auto* close =
        btToolButton("diagnoseClose",
                     ui::tr(hasOutcome || hasChecks ? "sotra.sensors.diagnose.close" : "sotra.wifi_form.action.cancel"),
                     nullptr, false);
    close->set_relief(Gtk::RELIEF_NONE);
    close->signal_clicked().connect([h = handle_] { h.close(); });
    row->pack_start(*close, Gtk::PACK_SHRINK);
    // Checks arrive one by one, so a non-empty list alone could be a partial report; sending waits
    // until the run has stopped.
    if (hasChecks && !running) {
      auto* send = btToolButton(
          "diagnoseSend", ui::tr(sending ? "sotra.sensors.diagnose.sending" : "sotra.sensors.diagnose.send_to_support"),
          "help-faq-symbolic", sending);
      send->set_relief(Gtk::RELIEF_NONE);
      send->set_sensitive(!sending);
      send->signal_clicked().connect([this] { sendToSupport().detach(); });
      row->pack_start(*send, Gtk::PACK_SHRINK);
    }
    const bool fresh = !hasOutcome && !hasChecks;
    auto* start =
        btToolButton("diagnoseStart", ui::tr(fresh ? "sotra.sensors.diagnose.start" : "sotra.sensors.diagnose.again"),
                     fresh ? "media-playback-start-symbolic" : "view-refresh-symbolic", running);
    start->get_style_context()->add_class("suggested-action");
    // Sending blocks a new run only once there is something to show. With three checks being sent
    // the button is insensitive; with no checks and no outcome only running counts.
    start->set_sensitive(fresh ? !running : !running && !sending);
    start->signal_clicked().connect([s] { s->start().detach(); });
    row->pack_start(*start, Gtk::PACK_SHRINK);
    row->show_all();
    return row;
  }

  // The view may be destroyed while the ticket is being sent, so whatever is needed after the wait
  // is copied into locals first, and no member is touched after co_await.
  base::async::Task<void> sendToSupport() {
    auto alive = scope_.token();
    auto& host = host_;
    auto handle = handle_;
    auto sending = store_->sendToSupport();
    const auto notice = co_await std::move(sending);
    // A dead token means the dialog was closed meanwhile; the result is then dropped without a
    // notice.
    if (!alive || !notice) co_return;
    // When a ticket is to be opened, the dialog goes first so that it does not stay on top. This
    // may destroy the view, which is why the next line uses the local host.
    if (notice->openTicket) handle.close();
    showToolNotice(host, *notice);
  }

  ui::OverlayHost& host_;
  std::shared_ptr<ulvi::ObservableRoom> room_;
  std::shared_ptr<DiagnoseSensorStore> store_;
  ui::DialogHandle handle_;
  // Declared last and so destroyed first: its tokens expire before the handle, the store and the
  // room are released.
  ui::Scope scope_;
};

}  // namespace

base::async::Task<void> DiagnoseSensorPanel::show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
  auto services = BtToolServices::fromLocator(ulvi::di::ServiceLocator::current(), room);
  // The store's facts callback holds the room weakly, so the store does not prolong its life
  // through it. Once the room is gone the callback returns default SensorFacts.
  std::weak_ptr<ulvi::ObservableRoom> weak = room;
  auto store = DiagnoseSensorStore::create(
      [weak] {
        auto r = weak.lock();
        return r ? SensorFacts::of(*r) : SensorFacts{};
      },
      std::move(services));
  auto shown = show(host, std::move(room), std::move(store));
  co_await std::move(shown);
}

// The factory captures host by reference, which holds because this coroutine stays suspended until
// the dialog has ended; the caller must keep host alive that long.
base::async::Task<void> DiagnoseSensorPanel::show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                                  std::shared_ptr<DiagnoseSensorStore> store) {
  auto options = panelPlacement("DiagnoseSensorPanel");
  options.borderRadius = 28;
  auto opening = host.openDialog(
      [&host, room, store](ui::DialogHandle handle) {
        return std::make_unique<DiagnoseSensorView>(host, room, store, std::move(handle));
      },
      options);
  (void)co_await std::move(opening);
  store->close();
}

}  // namespace tevra::admin::sotra
