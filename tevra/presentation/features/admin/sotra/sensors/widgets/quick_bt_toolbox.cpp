#include "tevra/presentation/features/admin/sotra/sensors/widgets/quick_bt_toolbox.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <exception>
#include <optional>
#include <utility>

#include "base/async/completer.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_link_hold.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/ipd_parsers.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/translate.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {

using services::bluetooth::UlviBtPhase;

namespace {

constexpr base::async::Millis kQuickCommandTimeout{30000};

Gtk::Label* qbLabel(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

struct PhaseLook {
  const char* label;
  const char* icon;
  const char* colourClass;
  bool spinner;
};

PhaseLook phaseLook(UlviBtPhase phase) {
  switch (phase) {
    case UlviBtPhase::idle:
      return {"sotra.sensors.quick_bt.phase.idle", "bluetooth-symbolic", "bt-phase-grey", false};
    case UlviBtPhase::pairing:
      return {"sotra.sensors.quick_bt.phase.pairing", "changes-allow-symbolic", "bt-phase-orange", true};
    case UlviBtPhase::connecting:
      return {"sotra.sensors.quick_bt.phase.connecting", "insert-link-symbolic", "bt-phase-blue", true};
    case UlviBtPhase::authenticating:
      return {"sotra.sensors.quick_bt.phase.authenticating", "dialog-password-symbolic", "bt-phase-blue", true};
    case UlviBtPhase::ready:
      return {"sotra.sensors.quick_bt.phase.ready", "emblem-ok-symbolic", "bt-phase-teal", false};
    case UlviBtPhase::executing:
      return {"sotra.sensors.quick_bt.phase.executing", "mail-send-symbolic", "bt-phase-blue", true};
    case UlviBtPhase::streaming:
      return {"sotra.sensors.quick_bt.phase.streaming", "folder-download-symbolic", "bt-phase-blue", true};
    case UlviBtPhase::disconnecting:
      return {"sotra.sensors.quick_bt.phase.disconnecting", "bluetooth-disabled-symbolic", "bt-phase-grey", false};
    case UlviBtPhase::disconnected:
      return {"sotra.sensors.quick_bt.phase.disconnected", "bluetooth-disabled-symbolic", "bt-phase-grey", false};
    case UlviBtPhase::error:
      return {"sotra.sensors.quick_bt.phase.error", "dialog-error-symbolic", "bt-phase-red", false};
  }
  return {"sotra.sensors.quick_bt.phase.idle", "bluetooth-symbolic", "bt-phase-grey", false};
}

Gtk::Widget* phaseBadge(UlviBtPhase phase) {
  const auto look = phaseLook(phase);
  auto* pill = ui::named<Gtk::Box>("btPhaseBadge", Gtk::ORIENTATION_HORIZONTAL, 4);
  pill->get_style_context()->add_class("bt-phase-badge");
  pill->get_style_context()->add_class(look.colourClass);
  if (look.spinner) {
    auto* s = Gtk::make_managed<Gtk::Spinner>();
    s->start();
    pill->pack_start(*s, Gtk::PACK_SHRINK);
  } else {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(look.icon, Gtk::ICON_SIZE_MENU);
    pill->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  pill->pack_start(*qbLabel(ui::tr(look.label), {"bt-phase-label"}), Gtk::PACK_SHRINK);
  pill->set_halign(Gtk::ALIGN_START);
  return pill;
}

// The toolbox's state outlives the card's rebuilds; the hold is given back when the toolbox goes.
struct ToolboxState {
  explicit ToolboxState(std::shared_ptr<services::bluetooth::BtClientStore> clients) : hold(std::move(clients)) {}
  BtLinkHold hold;
  base::rx::Observable<std::optional<std::string>> message{std::nullopt, "_QuickBtToolboxState._message"};
  base::rx::Observable<bool> busy{false, "_QuickBtToolboxState._busy"};
  base::rx::Observable<std::shared_ptr<services::bluetooth::UlviBtCommandClient>> held{nullptr,
                                                                                       "_QuickBtToolboxState._client"};
};

class QuickBtToolboxView : public Gtk::Box {
 public:
  QuickBtToolboxView(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room, QuickBtToolboxServices services)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        host_(host),
        room_(std::move(room)),
        services_(std::move(services)),
        state_(std::make_shared<ToolboxState>(services_.clients)) {
    set_name("quickBtToolbox");
    auto* observer = Gtk::make_managed<ui::Observer>([this] { return buildCard(); });
    pack_start(*observer, Gtk::PACK_SHRINK);
    show_all();
  }
  ~QuickBtToolboxView() override { state_->hold.reset(); }

 private:
  std::optional<std::string> address() const {
    return resolveBtAddress(
        room_->hostname(), room_->oid(),
        services_.bluetoothSensors ? services_.bluetoothSensors() : services::discovery::NearbySensorList{});
  }

  std::unique_ptr<Gtk::Widget> buildCard() {
    const auto addr = address();
    if (!addr) return nullptr;
    const bool busy = state_->busy.get();
    const auto message = state_->message.get();
    const auto client = state_->held.get();
    auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    card->set_name("quickBtCard");
    card->get_style_context()->add_class("quick-bt-card");
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("bluetooth-active-symbolic", Gtk::ICON_SIZE_BUTTON);
    top->pack_start(*icon, Gtk::PACK_SHRINK);
    top->pack_start(*qbLabel(ui::tr("sotra.sensors.quick_bt.title"), {"title-small"}), Gtk::PACK_SHRINK);
    top->pack_end(*qbLabel(*addr, {"monospace", "secondary-text"}), Gtk::PACK_SHRINK);
    card->pack_start(*top, Gtk::PACK_SHRINK);
    if (client) card->pack_start(*Gtk::manage(makeBtStatusPanel(client).release()), Gtk::PACK_SHRINK);
    // The buttons wrap onto several lines when the panel is narrow.
    auto* buttons = Gtk::make_managed<Gtk::FlowBox>();
    buttons->set_selection_mode(Gtk::SELECTION_NONE);
    buttons->set_column_spacing(8);
    buttons->set_row_spacing(8);
    buttons->set_homogeneous(false);
    const auto button = [&](const char* name, const char* key, const char* iconName, const char* label) {
      auto* b = ui::named<Gtk::Button>(name, ui::tr(key));
      auto* i = Gtk::make_managed<Gtk::Image>();
      i->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
      b->set_image(*i);
      b->set_always_show_image(true);
      b->set_sensitive(!busy);
      b->signal_clicked().connect([this, l = std::string(label)] { runQuick(l).detach(); });
      buttons->add(*b);
    };
    button("quickBtIpd", "sotra.sensors.quick_bt.action.ipd", "network-wired-symbolic", "ipd");
    button("quickBtReboot", "sotra.sensors.quick_bt.action.reboot", "view-refresh-symbolic", "reboot");
    button("quickBtRn", "sotra.sensors.quick_bt.action.rn", "network-wireless-offline-symbolic", "rn");
    card->pack_start(*buttons, Gtk::PACK_SHRINK);
    if (message) {
      auto* line = qbLabel(*message, {"monospace", "secondary-text"});
      line->set_name("quickBtMessage");
      line->set_selectable(true);
      card->pack_start(*line, Gtk::PACK_SHRINK);
    }
    card->show_all();
    return card;
  }

  void flash(std::optional<std::string> text) {
    if (scope_.mounted()) state_->message.set(std::move(text));
  }

  base::async::Task<void> runQuick(std::string label) {
    if (state_->busy.peek()) co_return;
    auto alive = scope_.token();
    auto state = state_;
    const auto addr = base::rx::untracked([&] { return address(); });
    if (!addr) {
      state->message.set(ui::tr("sotra.sensors.diagnose.outcome.not_visible_bt"));
      co_return;
    }
    state->busy.set(true);
    state->message.set(std::nullopt);
    auto client = state->hold.take(*addr);
    state->held.set(client);
    try {
      if (!client) throw std::runtime_error(ui::tr("sotra.sensors.quick_bt.unavailable"));
      if (label == "ipd") {
        auto running = ipd(client);
        co_await running;
      } else {
        auto running = confirmAndSend(client, label);
        co_await running;
      }
    } catch (const std::exception& e) {
      ulvi::Logger::instance().userError("QuickBtToolbox: " + label + " failed", std::current_exception());
      if (alive) state->message.set(std::string(e.what()));
    }
    if (alive) state->busy.set(false);
  }

  base::async::Task<void> ipd(std::shared_ptr<services::bluetooth::UlviBtCommandClient> client) {
    auto alive = scope_.token();
    auto running = client->runCommand("ipd", kQuickCommandTimeout);
    const auto result = co_await running;
    if (!alive) co_return;
    if (result.error) {
      state_->message.set(*result.error);
      co_return;
    }
    if (!result.output || result.output->empty()) {
      state_->message.set(ui::tr("sotra.sensors.quick_bt.ipd.failed"));
      co_return;
    }
    std::optional<IpdDump> dump;
    try {
      dump = parseIpdDump(*result.output);
    } catch (const std::exception& e) {
      state_->message.set(std::string(e.what()));
      co_return;
    }
    auto sheet = IpDiagnosticView::show(host_, std::move(*dump));
    co_await sheet;
    if (alive) state_->message.set(std::nullopt);
  }

  base::async::Task<void> confirmAndSend(std::shared_ptr<services::bluetooth::UlviBtCommandClient> client,
                                         std::string label) {
    auto alive = scope_.token();
    const bool reboot = label == "reboot";
    auto asking = ui::showConfirm(
        host_, reboot ? "sotra.sensors.quick_bt.reboot.confirm.title" : "sotra.sensors.quick_bt.rn.confirm.title",
        reboot ? "sotra.sensors.quick_bt.reboot.confirm.body" : "sotra.sensors.quick_bt.rn.confirm.body",
        ui::ConfirmButtons{"sotra.wifi_form.action.cancel", "sotra.wifi_form.action.confirm"});
    if (!co_await asking || !alive) co_return;
    auto running = reboot ? client->runCommand("bash", kQuickCommandTimeout, std::string("reboot"))
                          : client->runCommand("rn", kQuickCommandTimeout);
    const auto result = co_await running;
    if (!alive) co_return;
    if (result.error)
      state_->message.set(*result.error);
    else if (result.output)
      state_->message.set(ui::tr(reboot ? "sotra.sensors.quick_bt.reboot.sent" : "sotra.sensors.quick_bt.rn.sent"));
    else
      state_->message.set(ui::tr(reboot ? "sotra.sensors.quick_bt.reboot.failed" : "sotra.sensors.quick_bt.rn.failed"));
  }

  ui::OverlayHost& host_;
  std::shared_ptr<ulvi::ObservableRoom> room_;
  QuickBtToolboxServices services_;
  std::shared_ptr<ToolboxState> state_;
  ui::Scope scope_;
};

Gtk::Widget* ipdSectionHeader(const char* icon, const std::string& title) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* i = Gtk::make_managed<Gtk::Image>();
  i->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
  row->pack_start(*i, Gtk::PACK_SHRINK);
  row->pack_start(*qbLabel(title, {"title-small", "secondary-text"}), Gtk::PACK_SHRINK);
  return row;
}

Gtk::Widget* ipdMissingHint(const std::string& text) { return qbLabel(text, {"ipd-hint"}); }

Gtk::Widget* ipdMono(const std::string& text) {
  auto* l = qbLabel(text, {"monospace"});
  l->set_selectable(true);
  return l;
}

Gtk::Widget* ipdServiceTile(const IpdService& service, const std::string& block) {
  const auto active = parseActive(block);
  const auto look = serviceLook(active.state);
  const char* icon = look == ServiceLook::active     ? "emblem-ok-symbolic"
                     : look == ServiceLook::inactive ? "radio-symbolic"
                     : look == ServiceLook::failed   ? "dialog-error-symbolic"
                                                     : "dialog-question-symbolic";
  const char* colour = look == ServiceLook::active     ? "service-active"
                       : look == ServiceLook::inactive ? "service-inactive"
                       : look == ServiceLook::failed   ? "service-failed"
                                                       : "service-other";
  auto* card = ui::named<Gtk::Box>(std::string("ipdService.") + service.key, Gtk::ORIENTATION_VERTICAL, 2);
  card->get_style_context()->add_class("ipd-card");
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* i = Gtk::make_managed<Gtk::Image>();
  i->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  i->get_style_context()->add_class(colour);
  head->pack_start(*i, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  texts->pack_start(*qbLabel(service.name, {"semibold"}), Gtk::PACK_SHRINK);
  auto* state = qbLabel(active.state + (active.since ? " · " + *active.since : std::string()), {colour});
  state->set_name(std::string("ipdServiceState.") + service.key);
  texts->pack_start(*state, Gtk::PACK_SHRINK);
  head->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* copy = ui::named<Gtk::Button>(std::string("ipdServiceCopy.") + service.key);
  copy->set_image_from_icon_name("edit-copy-symbolic");
  copy->set_relief(Gtk::RELIEF_NONE);
  copy->set_tooltip_text(ui::tr("sotra.sensors.quick_bt.ipd.copy_status"));
  copy->signal_clicked().connect([block] { ui::Clipboard::current().setText(block); });
  head->pack_end(*copy, Gtk::PACK_SHRINK);
  card->pack_start(*head, Gtk::PACK_SHRINK);
  auto* expander = Gtk::make_managed<Gtk::Expander>();
  expander->get_accessible()->set_name(service.name);  // it opens the service's status: no label of its own
  expander->add(*ipdMono(block.empty() ? ui::tr("sotra.sensors.quick_bt.ipd.empty") : block));
  card->pack_start(*expander, Gtk::PACK_SHRINK);
  return card;
}

std::unique_ptr<Gtk::Widget> buildIpdView(const IpdDump& dump) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  box->set_name("ipDiagnosticView");
  box->set_border_width(16);
  const auto interfaces = parseIpA(dump.ipa);
  box->pack_start(*ipdSectionHeader("network-wired-symbolic", ui::tr("sotra.sensors.quick_bt.ipd.interfaces")),
                  Gtk::PACK_SHRINK);
  if (interfaces.empty()) {
    box->pack_start(*ipdMissingHint(ui::tr("sotra.sensors.quick_bt.ipd.no_interfaces")), Gtk::PACK_SHRINK);
  }
  for (const auto& i : interfaces) {
    auto* card = ui::named<Gtk::Box>("ipdInterface." + i.name, Gtk::ORIENTATION_HORIZONTAL, 8);
    card->get_style_context()->add_class("ipd-card");
    auto* bar = Gtk::make_managed<Gtk::Box>();
    bar->set_size_request(4, -1);
    bar->get_style_context()->add_class(i.up ? "ipd-up" : "ipd-down");
    card->pack_start(*bar, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*qbLabel(i.name, {"semibold"}), Gtk::PACK_SHRINK);
    texts->pack_start(*ipdMono(i.ipv4.value_or(ui::tr("sotra.sensors.quick_bt.ipd.no_ipv4"))), Gtk::PACK_SHRINK);
    auto* mac = ipdMono(i.mac.value_or(ui::tr("sotra.sensors.quick_bt.ipd.no_mac")));
    mac->get_style_context()->add_class("secondary-text");
    texts->pack_start(*mac, Gtk::PACK_SHRINK);
    card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    box->pack_start(*card, Gtk::PACK_SHRINK);
  }
  box->pack_start(*ipdSectionHeader("network-workgroup-symbolic", ui::tr("sotra.sensors.quick_bt.ipd.routes")),
                  Gtk::PACK_SHRINK);
  const auto routes = parseIpR(dump.ipr);
  if (routes.empty()) {
    box->pack_start(*ipdMissingHint(ui::tr("sotra.sensors.quick_bt.ipd.no_routes")), Gtk::PACK_SHRINK);
  } else {
    std::string joined;
    for (const auto& r : routes) joined += (joined.empty() ? "" : "\n") + r;
    auto* routesLabel = ipdMono(joined);
    routesLabel->set_name("ipdRoutes");
    box->pack_start(*routesLabel, Gtk::PACK_SHRINK);
  }
  box->pack_start(*ipdSectionHeader("applications-system-symbolic", ui::tr("sotra.sensors.quick_bt.ipd.services")),
                  Gtk::PACK_SHRINK);
  for (std::size_t k = 0; k < ipdServices().size(); ++k)
    box->pack_start(*ipdServiceTile(ipdServices()[k], k < dump.services.size() ? dump.services[k] : std::string()),
                    Gtk::PACK_SHRINK);
  if (interfaces.empty()) {
    box->pack_start(*ipdSectionHeader("text-x-generic-symbolic", ui::tr("sotra.sensors.quick_bt.ipd.raw")),
                    Gtk::PACK_SHRINK);
    box->pack_start(*ipdMono(dump.ipa), Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

}  // namespace

std::unique_ptr<Gtk::Widget> makeBtStatusPanel(std::shared_ptr<services::bluetooth::UlviBtCommandClient> client) {
  auto observer = std::make_unique<ui::Observer>([client]() -> std::unique_ptr<Gtk::Widget> {
    auto& s = client->state();
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    box->set_name("btStatusPanel");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*phaseBadge(s.phase.get()), Gtk::PACK_SHRINK);
    if (const auto n = s.bytesReceived.get(); n > 0)
      row->pack_start(*qbLabel(formatBtBytes(n), {"monospace", "secondary-text"}), Gtk::PACK_SHRINK);
    auto* dot = ui::named<Gtk::Box>("btConnectedDot");
    dot->set_size_request(10, 10);
    dot->set_valign(Gtk::ALIGN_CENTER);
    dot->get_style_context()->add_class(s.isConnected.get() ? "bt-dot-on" : "bt-dot-off");
    row->pack_end(*dot, Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    const auto& shown = s.status.get();
    auto* status = qbLabel(shown ? ui::translateWith(shown->key, shown->arguments) : std::string("—"));
    status->set_name("btStatusText");
    box->pack_start(*status, Gtk::PACK_SHRINK);
    if (const auto& error = s.errorMessage.get()) {
      auto* e = qbLabel(*error, {"error-text"});
      e->set_name("btStatusError");
      box->pack_start(*e, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  });
  return observer;
}

base::async::Task<void> IpDiagnosticView::show(ui::OverlayHost& host, IpdDump dump) {
  auto closed = std::make_shared<base::async::Completer<void>>();
  ui::BottomSheetOptions options;
  options.initialFraction = 0.7;
  options.minFraction = 0.4;
  options.maxFraction = 0.95;
  options.onClosed = [closed] { closed->tryComplete(); };
  host.openBottomSheet([dump = std::move(dump)](ui::LayerHandle) { return buildIpdView(dump); }, options);
  auto waiting = closed->future();
  co_await waiting;
}

std::unique_ptr<Gtk::Widget> makeQuickBtToolbox(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                                QuickBtToolboxServices services) {
  auto& locator = ulvi::di::ServiceLocator::current();
  if (!services.bluetoothSensors) {
    auto discovery = locator.tryGet<services::discovery::SensorDiscoveryService>();
    services.bluetoothSensors = [discovery] {
      return discovery ? discovery->bluetoothSensors() : services::discovery::NearbySensorList{};
    };
  }
  if (!services.clients) services.clients = locator.tryGet<services::bluetooth::BtClientStore>();
  return std::make_unique<QuickBtToolboxView>(host, std::move(room), std::move(services));
}

}  // namespace tevra::admin::sotra
