/*
 * Shows the dialog that fetches a sensor's Bluetooth logs and then saves them locally or sends
 * them to support. The store holds the logs, the error and the running flags; the view is a column
 * of observers that rebuild their part when the values they read change. Clicks start tasks on the
 * store, and a notice that comes back is shown on the overlay host, which is there even after the
 * dialog has gone. The first show builds the store from the service locator and hands it to the
 * second, which opens the dialog and closes the store afterwards.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/bluetooth_logs_download_modal.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/bt_tool_parts.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_logs_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/quick_bt_toolbox.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/save_file_dialog.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/export/save_file_flow.h"

namespace tevra::admin::sotra {
namespace {

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. The text
// "aé" has three bytes, 61 C3 A9, and only the last is skipped, so the result is 2.
std::size_t characterCount(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The host is held by reference and must outlive the view; the room and the store are shared.
class BtLogsView : public Gtk::Box {
 public:
  BtLogsView(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room, std::shared_ptr<BtLogsStore> store,
             std::shared_ptr<ulvi::file_export::SaveDialog> saveDialog, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
        host_(host),
        room_(std::move(room)),
        store_(std::move(store)),
        saveDialog_(std::move(saveDialog)),
        handle_(std::move(handle)) {
    set_name("btLogsModal");
    set_border_width(20);
    set_size_request(560, -1);
    pack_start(*btToolTitle("bluetooth-active-symbolic", "sotra.sensors.bt_logs.title"), Gtk::PACK_SHRINK);
    pack_start(*btToolSubtitle(*room_), Gtk::PACK_SHRINK);
    // The lambdas below take a bare pointer; store_ keeps the store in existence while the view is
    // there.
    auto* s = store_.get();
    // Returning null leaves this place empty until the store has a client.
    pack_start(*Gtk::make_managed<ui::Observer>([s]() -> std::unique_ptr<Gtk::Widget> {
      auto client = s->client();
      return client ? makeBtStatusPanel(client) : nullptr;
    }),
               Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<ui::Observer>([s]() -> std::unique_ptr<Gtk::Widget> {
      const auto& logs = s->logs();
      // The banner exists only while logs are held; the observer runs this again when they change.
      if (!logs) return nullptr;
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      box->set_name("btLogsReady");
      box->get_style_context()->add_class("info-banner");
      box->get_style_context()->add_class("tone-teal");
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_BUTTON);
      icon->get_style_context()->add_class("tone-teal");
      box->pack_start(*icon, Gtk::PACK_SHRINK);
      const auto text = ui::tr("sotra.sensors.bt_logs.ready") + " (" + kiloCharacters(characterCount(*logs)) + " KB)";
      box->pack_start(*panelText(text), Gtk::PACK_EXPAND_WIDGET);
      // The box is a plain container, so the banner's text is given to assistive tools as its
      // name.
      box->get_accessible()->set_name(text);
      box->show_all();
      return box;
    }),
               Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<ui::Observer>([s]() -> std::unique_ptr<Gtk::Widget> {
      const auto& error = s->error();
      if (!error) return nullptr;
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      box->get_style_context()->add_class("error-box");
      auto* label = panelText(keyOrText(*error), "tone-red");
      label->set_name("btLogsError");
      // Lets the user select the error text and copy it.
      label->set_selectable(true);
      box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      box->show_all();
      return box;
    }),
               Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<ui::Observer>([this] { return buttons(); }), Gtk::PACK_SHRINK);
    // Follows the same rule as the close button: the dialog stays while a fetch or a send runs. A
    // running save does not hold it back.
    handle_.onPopAttempt([s, h = handle_] {
      if (!s->fetching() && !s->sending()) h.close();
    });
    show_all();
  }
  // Covers the view being destroyed by whatever route. The show function closes the store as well,
  // so close has to bear being called twice.
  ~BtLogsView() override { store_->close(); }

 private:
  // Builds the whole button row anew for the store's present state. The four flags are read before
  // any branch, so the observer follows all of them whichever buttons it ends up building.
  std::unique_ptr<Gtk::Widget> buttons() {
    auto* s = store_.get();
    const bool held = s->logs().has_value();
    const bool fetching = s->fetching();
    const bool sending = s->sending();
    const bool saving = s->saving();
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_END);
    // Reads as close once logs are held and as cancel before that; the action is the same.
    auto* close = btToolButton(
        "btLogsClose", ui::tr(held ? "sotra.sensors.bt_logs.close" : "sotra.wifi_form.action.cancel"), nullptr, false);
    close->set_relief(Gtk::RELIEF_NONE);
    close->set_sensitive(!fetching && !sending);
    close->signal_clicked().connect([h = handle_] { h.close(); });
    row->pack_start(*close, Gtk::PACK_SHRINK);
    if (held) {
      auto* download = btToolButton("btLogsDownload", ui::tr("sotra.sensors.bt_logs.download_local"),
                                    "document-save-symbolic", saving);
      // Saving waits for a running send, but not the other way round: the send button below stays
      // usable during a save.
      download->set_sensitive(!sending && !saving);
      // The task is detached and may outlive the view, which is why downloadLocal takes a scope
      // token before it awaits.
      download->signal_clicked().connect([this] { downloadLocal().detach(); });
      row->pack_start(*download, Gtk::PACK_SHRINK);
      auto* send =
          btToolButton("btLogsSend", ui::tr("sotra.sensors.bt_logs.send_to_support"), "mail-send-symbolic", sending);
      send->get_style_context()->add_class("suggested-action");
      send->set_sensitive(!sending);
      send->signal_clicked().connect([this] { sendToSupport().detach(); });
      row->pack_start(*send, Gtk::PACK_SHRINK);
      auto* again = btToolButton("btLogsAgain", ui::tr("sotra.sensors.bt_logs.again"), "view-refresh-symbolic", false);
      again->set_sensitive(!fetching && !sending);
      // Captures the store and not the view, since starting again needs nothing from the widgets.
      again->signal_clicked().connect([s] { s->start().detach(); });
      row->pack_start(*again, Gtk::PACK_SHRINK);
    } else {
      auto* start =
          btToolButton("btLogsStart", ui::tr("sotra.sensors.bt_logs.start"), "media-playback-start-symbolic", fetching);
      start->get_style_context()->add_class("suggested-action");
      start->set_sensitive(!fetching);
      start->signal_clicked().connect([s] { s->start().detach(); });
      row->pack_start(*start, Gtk::PACK_SHRINK);
    }
    row->show_all();
    return row;
  }

  // Saves the held logs and leaves the dialog open, so they can still be sent afterwards.
  base::async::Task<void> downloadLocal() {
    // The token and the host are copied to locals before the await, because the view may be
    // destroyed while the save runs and its members must not be read then.
    auto alive = scope_.token();
    auto& host = host_;
    // A dialog passed in takes precedence; otherwise one is made for this widget, which has to
    // happen while the view surely exists.
    auto dialog = saveDialog_ ? saveDialog_ : ui::makeSaveFileDialog(*this);
    auto saving = store_->downloadLocal(std::move(dialog));
    const auto notice = co_await std::move(saving);
    if (alive && notice) showToolNotice(host, *notice);
  }

  // Closes the dialog only when the store returns a notice; without one it stays open and the logs
  // remain at hand.
  base::async::Task<void> sendToSupport() {
    auto alive = scope_.token();
    auto& host = host_;
    auto handle = handle_;
    auto sending = store_->sendToSupport();
    const auto notice = co_await std::move(sending);
    if (!alive || !notice) co_return;
    // Closing can destroy this view, so from here on only the local copies are used, never the
    // members.
    handle.close();
    showToolNotice(host, *notice);
  }

  ui::OverlayHost& host_;
  std::shared_ptr<ulvi::ObservableRoom> room_;
  std::shared_ptr<BtLogsStore> store_;
  std::shared_ptr<ulvi::file_export::SaveDialog> saveDialog_;
  ui::DialogHandle handle_;
  ui::Scope scope_;
};

}  // namespace

base::async::Task<void> BluetoothLogsDownloadModal::show(ui::OverlayHost& host,
                                                         std::shared_ptr<ulvi::ObservableRoom> room) {
  auto services = BtToolServices::fromLocator(ulvi::di::ServiceLocator::current(), room);
  // The store's reader holds the room weakly, so the store does not prolong the room's life
  // through it. Once the room is gone the reader returns empty facts.
  std::weak_ptr<ulvi::ObservableRoom> weak = room;
  auto store = BtLogsStore::create(
      [weak] {
        auto r = weak.lock();
        return r ? SensorFacts::of(*r) : SensorFacts{};
      },
      std::move(services));
  // The room is moved only here, after the services and the weak pointer have been taken from it.
  auto shown = show(host, std::move(room), std::move(store));
  co_await std::move(shown);
}

base::async::Task<void> BluetoothLogsDownloadModal::show(ui::OverlayHost& host,
                                                         std::shared_ptr<ulvi::ObservableRoom> room,
                                                         std::shared_ptr<BtLogsStore> store,
                                                         std::shared_ptr<ulvi::file_export::SaveDialog> saveDialog) {
  auto options = panelPlacement("BluetoothLogsDownloadModal");
  options.borderRadius = 28;
  auto opening = host.openDialog(
      [&host, room, store, saveDialog](ui::DialogHandle handle) {
        return std::make_unique<BtLogsView>(host, room, store, saveDialog, std::move(handle));
      },
      options);
  (void)co_await std::move(opening);
  // Runs when the awaited dialog has finished, so the store is closed even if the view's
  // destructor has not run yet.
  store->close();
}

}  // namespace tevra::admin::sotra
