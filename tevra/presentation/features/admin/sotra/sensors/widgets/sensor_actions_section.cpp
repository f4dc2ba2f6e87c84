#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_actions_section.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <any>
#include <chrono>
#include <functional>
#include <utility>

#include "base/i18n/date_format.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/bluetooth_logs_download_modal.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/bluetooth_shell_modal.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/change_configuration_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/diagnose_sensor_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/move_sensor_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/nm_connections_dialog.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/pivar_shell_dialog.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_health_modal.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/swap_sensor_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/wifi_signal_history_view.h"
#include "tevra/presentation/features/calibration/calibration_dialog.h"
#include "tevra/presentation/features/calibration/orientation_assistant_panel.h"
#include "tevra/presentation/features/ticketing/components/ticket_create_dialog.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/presentation/features/ticketing/utils/ticket_texts.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/common/sotra/sotra_dialogs.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {

namespace ticketing = presentation::features::ticketing;

namespace {

Gtk::Label* actText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

struct TileLook {
  const char* name;
  const char* titleKey;
  const char* subKey;
  const char* icon;
};

TileLook tileLook(ActionId id) {
  switch (id) {
    case ActionId::move:
      return {"actionMove", "sotra.sensors.edit.action.move", "sotra.sensors.edit.action.move.sub",
              "media-playlist-shuffle-symbolic"};
    case ActionId::install:
      return {"actionInstall", "sotra.sensors.edit.action.install", "sotra.sensors.edit.action.install.sub",
              "system-shutdown-symbolic"};
    case ActionId::changeConfig:
      return {"actionChangeConfig", "sotra.sensors.edit.action.change_config",
              "sotra.sensors.edit.action.change_config.sub", "network-wireless-symbolic"};
    case ActionId::swap:
      return {"actionSwap", "sotra.sensors.edit.action.swap", "sotra.sensors.edit.action.swap.sub",
              "object-flip-horizontal-symbolic"};
    case ActionId::orientation:
      return {"actionOrientation", "sotra.sensors.edit.action.orientation", "sotra.sensors.edit.action.orientation.sub",
              "view-fullscreen-symbolic"};
    case ActionId::supportTicket:
      return {"actionSupportTicket", "sotra.sensors.edit.action.support_ticket",
              "sotra.sensors.edit.action.support_ticket.sub", "mail-message-new-symbolic"};
    case ActionId::swapBySerial:
      return {"actionSwapBySerial", "sotra.swap.action", "sotra.swap.action_sub", "object-flip-horizontal-symbolic"};
    case ActionId::calibrate:
      return {"actionCalibrate", "sotra.sensors.edit.action.calibrate", "sotra.sensors.edit.action.calibrate.sub",
              "preferences-system-symbolic"};
    case ActionId::pivarShell:
      return {"actionPivarShell", "sotra.sensors.edit.action.pivar_shell", "sotra.sensors.edit.action.pivar_shell.sub",
              "utilities-terminal-symbolic"};
    case ActionId::nmConnections:
      return {"actionNmConnections", "sotra.sensors.edit.action.nm_connections",
              "sotra.sensors.edit.action.nm_connections.sub", "network-workgroup-symbolic"};
    case ActionId::btShell:
      return {"actionBtShell", "sotra.sensors.edit.action.bt_shell", "sotra.sensors.edit.action.bt_shell.sub",
              "bluetooth-symbolic"};
    case ActionId::diagnose:
      return {"actionDiagnose", "sotra.sensors.edit.action.diagnose", "sotra.sensors.edit.action.diagnose.sub",
              "tools-check-spelling-symbolic"};
    case ActionId::wifiHistory:
      return {"actionWifiHistory", "sotra.sensors.edit.action.wifi_history",
              "sotra.sensors.edit.action.wifi_history.sub", "network-wireless-connected-symbolic"};
    case ActionId::sensorHealth:
      return {"actionSensorHealth", "sotra.sensors.edit.action.sensor_health",
              "sotra.sensors.edit.action.sensor_health.sub", "emblem-favorite-symbolic"};
    case ActionId::btLogs:
      return {"actionBtLogs", "sotra.sensors.edit.action.bluetooth_logs",
              "sotra.sensors.edit.action.bluetooth_logs.sub", "bluetooth-active-symbolic"};
  }
  return {"action", "", "", "image-missing-symbolic"};
}

// The tools built so far; the others get their tiles when they exist.
const std::vector<ActionId>& builtTools() {
  static const std::vector<ActionId> tools{ActionId::move,         ActionId::install,       ActionId::changeConfig,
                                           ActionId::swap,         ActionId::supportTicket, ActionId::swapBySerial,
                                           ActionId::sensorHealth, ActionId::wifiHistory,   ActionId::calibrate,
                                           ActionId::orientation,  ActionId::pivarShell,    ActionId::nmConnections,
                                           ActionId::diagnose,     ActionId::btLogs,        ActionId::btShell};
  return tools;
}

Gtk::Widget* actionTile(const ActionTile& tile, std::function<void()> onTap) {
  const auto look = tileLook(tile.id);
  auto* button = ui::named<Gtk::Button>(look.name);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class("sensor-action-tile");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(look.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*actText(ui::tr(look.titleKey), {"semibold"}), Gtk::PACK_SHRINK);
  if (tile.disabledReason) {
    texts->pack_start(*actText(ui::tr(*tile.disabledReason), {"secondary-text", "italic"}), Gtk::PACK_SHRINK);
    button->set_sensitive(false);
    button->set_tooltip_text(ui::tr(*tile.disabledReason));
    button->get_accessible()->set_description(ui::tr(*tile.disabledReason));
  } else {
    texts->pack_start(*actText(ui::tr(look.subKey), {"secondary-text"}), Gtk::PACK_SHRINK);
    icon->get_style_context()->add_class("sensor-action-icon");
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (!tile.disabledReason) {
    auto* chevron = Gtk::make_managed<Gtk::Image>();
    chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_MENU);
    row->pack_end(*chevron, Gtk::PACK_SHRINK);
    button->signal_clicked().connect(std::move(onTap));
  }
  button->add(*row);
  button->get_accessible()->set_name(ui::tr(look.titleKey));
  return button;
}

Gtk::Widget* actionGroup(const ActionGroup& group, const std::function<void(ActionId)>& run) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*actText(ui::tr(group.titleKey), {"title-small"}), Gtk::PACK_SHRINK);
  auto* tiles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  tiles->get_style_context()->add_class("sensor-action-group");
  bool first = true;
  for (const auto& tile : group.tiles) {
    if (!first) tiles->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    first = false;
    tiles->pack_start(*actionTile(tile, [run, id = tile.id] { run(id); }), Gtk::PACK_SHRINK);
  }
  box->pack_start(*tiles, Gtk::PACK_SHRINK);
  return box;
}

class ActionsSectionView : public Gtk::Box {
 public:
  ActionsSectionView(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), host_(host), room_(std::move(room)) {
    set_name("sensorActionsSection");
    auto& locator = ulvi::di::ServiceLocator::current();
    discovery_ = locator.tryGet<services::discovery::SensorDiscoveryService>();
    users_ = locator.tryGet<ulvi::UserStore>();
    fleet_ = locator.tryGet<ulvi::FleetStore>();
    // The groups follow the sightings, the room's data and the user's roles as they change.
    auto* observer = Gtk::make_managed<ui::Observer>([this] { return build(); });
    pack_start(*observer, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  bool btVisible() const {
    return isBtVisible(room_->hostname(), room_->oid(),
                       discovery_ ? discovery_->bluetoothSensors() : services::discovery::NearbySensorList{});
  }

  std::unique_ptr<Gtk::Widget> build() {
    ActionInputs in;
    in.toInstall = isInToInstall(fleet_ ? fleet_->currentOrganization().get() : nullptr, *room_);
    in.karvoAdmin = users_ && users_->isKarvoAdmin();
    in.btVisible = btVisible();
    in.serverPath = hasServerPath(*room_);
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    const bool install = in.toInstall;
    for (const auto& group : actionGroups(in, builtTools()))
      box->pack_start(*actionGroup(group, [this, install](ActionId id) { run(id, install); }), Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  void run(ActionId id, bool install) {
    switch (id) {
      case ActionId::move:
      case ActionId::install:
        MoveSensorPanel::show(host_, room_, install).detach();
        break;
      case ActionId::changeConfig:
        ChangeConfigurationPanel::show(ulvi::di::ServiceLocator::current(), host_, room_).detach();
        break;
      case ActionId::swap:
        SwapSensorPanel::show(host_, room_).detach();
        break;
      case ActionId::supportTicket:
        openSupportTicket().detach();
        break;
      case ActionId::swapBySerial: {
        const auto id = requestIdentifier(*room_);
        if (!id.empty()) ulvi::sotra::SotraSwapDialog::show(host_, room_->label(), id).detach();
        break;
      }
      case ActionId::sensorHealth:
        SensorHealthModal::show(host_, room_).detach();
        break;
      case ActionId::wifiHistory:
        WifiSignalHistoryView::show(host_, room_).detach();
        break;
      case ActionId::orientation:
        calibration::OrientationAssistantPanel::show(host_, room_).detach();
        break;
      case ActionId::calibrate: {
        const auto id = requestIdentifier(*room_);
        if (!id.empty()) calibration::CalibrationDialog::show(host_, id, room_->label().value_or(id)).detach();
        break;
      }
      case ActionId::pivarShell:
        PivarShellDialog::show(host_, room_).detach();
        break;
      case ActionId::nmConnections:
        NmConnectionsDialog::show(host_, room_).detach();
        break;
      case ActionId::diagnose:
        DiagnoseSensorPanel::show(host_, room_).detach();
        break;
      case ActionId::btLogs:
        BluetoothLogsDownloadModal::show(host_, room_).detach();
        break;
      case ActionId::btShell:
        openBluetoothShell();
        break;
      default:
        break;
    }
  }

  void openBluetoothShell() {
    if (!normalizedSerial(room_->serial().value_or(""))) {
      host_.showSnackBar("sotra.sensors.edit.action.pivar_shell.no_serial", ui::SnackBarKind::error);
      return;
    }
    // The sensor may have left the sightings since the tile was drawn.
    const auto address = base::rx::untracked([&] {
      return resolveBtAddress(room_->hostname(), room_->oid(),
                              discovery_ ? discovery_->bluetoothSensors() : services::discovery::NearbySensorList{});
    });
    if (!address) {
      host_.showSnackBar("sotra.sensors.edit.action.bluetooth_logs.not_visible", ui::SnackBarKind::error);
      return;
    }
    BluetoothShellModal::show(host_, *address, room_).detach();
  }

  base::async::Task<void> openSupportTicket() {
    auto alive = scope_.token();
    auto& host = host_;
    auto room = room_;
    auto store = ticketing::TicketsStore::create();
    if (const auto serial = normalizedSerial(room->serial().value_or(""))) {
      auto looking = store->findForSerial(*serial);
      auto tickets = co_await looking;
      if (!alive) co_return;
      if (!tickets.empty()) {
        auto asking = SensorExistingTicketsDialog::show(host, *serial, std::move(tickets));
        const auto answer = co_await asking;
        if (answer != true || !alive) co_return;
      }
    }
    auto fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::FleetStore>();
    auto creating = ticketing::openTicketCreateDialog(host, store, ticketing::ticketRoomFacts(*room, fleet.get()));
    (void)co_await creating;
  }

  ui::OverlayHost& host_;
  std::shared_ptr<ulvi::ObservableRoom> room_;
  std::shared_ptr<services::discovery::SensorDiscoveryService> discovery_;
  std::shared_ptr<ulvi::UserStore> users_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  ui::Scope scope_;
};

std::string historyDate(const ulvi::wire::DateTime& value) {
  const auto at = std::chrono::system_clock::time_point(std::chrono::microseconds(value.micros));
  const std::string zone = value.utc ? "" : "UTC";
  try {
    const auto locale = ulvi::currentLocale();
    return base::i18n::formatDateSkeleton(at, "yMMMd", locale, zone) + " " +
           base::i18n::formatDateSkeleton(at, "Hm", locale, zone);
  } catch (const std::exception&) {
    return {};
  }
}

Gtk::Widget* ticketRow(const ticketing::Ticket& ticket, std::function<void()> onTap) {
  auto* button = ui::named<Gtk::Button>("existingTicket." + std::to_string(ticket.id));
  button->set_relief(Gtk::RELIEF_NONE);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  const auto translate = [](std::string_view key) { return ui::tr(key); };
  auto* pill =
      actText(ticket.stageName ? ticketing::ticketStageText(ticket.stageName, ticket.isClosed, translate) : "—",
              {ticket.isClosed ? "ticket-stage-closed" : "ticket-stage-open"});
  pill->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*pill, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  const std::string subject = ticket.subject.empty() ? std::string() : ticketing::ticketTitle(ticket, translate);
  auto* title = actText("#" + std::to_string(ticket.id) + " · " + subject, {"semibold"});
  title->set_lines(2);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  if (ticket.createDate) {
    const auto at = std::chrono::system_clock::time_point(std::chrono::microseconds(ticket.createDate->micros));
    try {
      texts->pack_start(
          *actText(base::i18n::formatDate(at, "yyyy-MM-dd HH:mm:ss", "en", ticket.createDate->utc ? "" : "UTC"),
                   {"secondary-text"}),
          Gtk::PACK_SHRINK);
    } catch (const std::exception&) {
    }
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_MENU);
  row->pack_end(*chevron, Gtk::PACK_SHRINK);
  button->add(*row);
  button->get_accessible()->set_name("#" + std::to_string(ticket.id) + " · " + subject);
  button->signal_clicked().connect(std::move(onTap));
  return button;
}

}  // namespace

std::unique_ptr<Gtk::Widget> makeSensorActionsSection(ui::OverlayHost& host,
                                                      std::shared_ptr<ulvi::ObservableRoom> room) {
  return std::make_unique<ActionsSectionView>(host, std::move(room));
}

std::unique_ptr<Gtk::Widget> makeSensorHistorySection(const ulvi::ObservableRoom& room) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->set_name("sensorHistorySection");
  box->pack_start(*actText(ui::tr("sotra.sensors.edit.section.history"), {"title-small"}), Gtk::PACK_SHRINK);
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  rows->get_style_context()->add_class("sensor-history-box");
  const auto events = collectHistoryEvents(SensorValues::fromRoom(room));
  if (events.empty()) rows->pack_start(*actText(ui::tr("sotra.sensors.history.empty"), {"secondary-text"}));
  for (const auto& e : events) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    const char* icon = "emblem-default-symbolic";
    std::string title;
    switch (e.kind) {
      case HistoryKind::installed:
        icon = "flag-symbolic";
        title = ui::tr("sotra.sensors.history.installed");
        break;
      case HistoryKind::firmware:
        icon = "media-flash-symbolic";
        title = replaced(ui::tr("sotra.sensors.history.firmware"), "{version}", e.version);
        break;
      case HistoryKind::oriented:
        icon = "object-rotate-right-symbolic";
        title = ui::tr("sotra.sensors.history.oriented");
        break;
      case HistoryKind::calibrated:
        icon = "preferences-system-symbolic";
        title = ui::tr("sotra.sensors.history.calibrated");
        break;
      case HistoryKind::networkConfigured:
        icon = "network-wireless-symbolic";
        title = ui::tr("sotra.sensors.history.network_configured");
        break;
    }
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
    row->pack_start(*image, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    texts->pack_start(*actText(title), Gtk::PACK_SHRINK);
    if (e.by && !e.by->empty())
      texts->pack_start(*actText(replaced(ui::tr("sotra.sensors.history.by"), "{0}", *e.by), {"secondary-text"}),
                        Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    if (!e.hideDate && e.date) row->pack_end(*actText(historyDate(*e.date), {"secondary-text"}), Gtk::PACK_SHRINK);
    rows->pack_start(*row, Gtk::PACK_SHRINK);
  }
  box->pack_start(*rows, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

base::async::Task<std::optional<bool>> SensorExistingTicketsDialog::show(ui::OverlayHost& host, std::string serial,
                                                                         std::vector<ticketing::Ticket> tickets) {
  auto shown = ui::TevraDialogManager::showAlertDialog(
      host,
      [serial, tickets](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
        box->set_name("sensorExistingTicketsDialog");
        box->set_border_width(20);
        box->set_size_request(480, -1);
        auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        auto* icon = Gtk::make_managed<Gtk::Image>();
        icon->set_from_icon_name("document-open-recent-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
        head->pack_start(*icon, Gtk::PACK_SHRINK);
        head->pack_start(*actText(ui::tr("sotra.sensors.ticket.existing.title"), {"title-medium"}), Gtk::PACK_SHRINK);
        box->pack_start(*head, Gtk::PACK_SHRINK);
        box->pack_start(
            *actText(replaced(ui::tr("sotra.sensors.ticket.existing.subtitle"), "{0}", serial), {"secondary-text"}),
            Gtk::PACK_SHRINK);
        bool first = true;
        for (const auto& t : tickets) {
          if (!first) box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
          first = false;
          box->pack_start(*ticketRow(t,
                                     [handle, id = t.id] {
                                       handle.close(false);
                                       auto& locator = ulvi::di::ServiceLocator::current();
                                       if (auto router = locator.tryGet<ulvi::SessionRouterInterface>())
                                         router->go("/admin/ticketing/" + std::to_string(id));
                                     }),
                          Gtk::PACK_SHRINK);
        }
        auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        actions->set_halign(Gtk::ALIGN_END);
        auto* cancel = ui::named<Gtk::Button>("existingTicketsCancel", ui::tr("sotra.wifi_form.action.cancel"));
        cancel->set_relief(Gtk::RELIEF_NONE);
        cancel->signal_clicked().connect([handle] { handle.close(false); });
        auto* anyway =
            ui::named<Gtk::Button>("existingTicketsNewAnyway", ui::tr("sotra.sensors.ticket.existing.new_anyway"));
        anyway->set_image_from_icon_name("document-new-symbolic");
        anyway->set_always_show_image(true);
        anyway->signal_clicked().connect([handle] { handle.close(true); });
        actions->pack_start(*cancel, Gtk::PACK_SHRINK);
        actions->pack_start(*anyway, Gtk::PACK_SHRINK);
        box->pack_start(*actions, Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      },
      "SensorExistingTickets");
  const auto result = co_await shown;
  if (const auto* b = std::any_cast<bool>(&result)) co_return *b;
  co_return std::nullopt;
}

}  // namespace tevra::admin::sotra
