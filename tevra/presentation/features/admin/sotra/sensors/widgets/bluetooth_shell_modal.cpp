#include "tevra/presentation/features/admin/sotra/sensors/widgets/bluetooth_shell_modal.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "tevra/services/bluetooth/bluulvi_bt_transport.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/bash/hardware_type.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/kiosk_command_block.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/nm_connections_block.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

// The connections panel on the same transport as the terminal.
std::unique_ptr<Gtk::Widget> btNetworkPage(ui::OverlayHost& host, const std::string& serial,
                                           std::shared_ptr<ulvi::RemoteShellTransport> transport) {
  ulvi::shell_widgets::NmConnectionsBlockServices services;
  services.serial = serial;
  services.targetLabel = ui::tr("shell.noun.sensor");
  services.transport = std::move(transport);
  return ulvi::shell_widgets::NmConnectionsBlock::create(host, std::move(services));
}

Gtk::ScrolledWindow* pageScroller(std::unique_ptr<Gtk::Widget> page) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*Gtk::manage(page.release()));
  return scroller;
}

// Holds the one reference taken on the address; gives it back when the dialog's content goes.
class BtShellView : public Gtk::Box {
 public:
  BtShellView(ui::OverlayHost& host, std::string address, std::shared_ptr<ulvi::ObservableRoom> room,
              std::shared_ptr<services::bluetooth::BtClientStore> clients,
              std::shared_ptr<ulvi::shell_widgets::BashTemplateRepository> templates, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), address_(std::move(address)), clients_(std::move(clients)) {
    set_name("btShellModal");
    set_border_width(12);
    set_size_request(920, 640);
    auto serial = room->serial().value_or("");
    serial.erase(0, serial.find_first_not_of(" \t\r\n"));
    serial.erase(serial.find_last_not_of(" \t\r\n") + 1);
    auto client = clients_ ? clients_->acquire(address_) : nullptr;
    acquired_ = clients_ != nullptr;
    auto transport = std::make_shared<services::bluetooth::BluulviBtTransport>(client);

    pack_start(*panelDialogHeader("bluetooth-active-symbolic", "BT — " + serial, "btShellClose",
                                  ui::tr("shell.transfer.close"), handle, "tone-teal"),
               Gtk::PACK_SHRINK);

    // Two segments, one selected at a time: radio buttons drawn as toggles.
    auto* segments = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    segments->get_style_context()->add_class("linked");
    segments->set_halign(Gtk::ALIGN_START);
    auto* shellTab = ui::named<Gtk::RadioButton>("btShellTab.shell");
    auto* networkTab = ui::named<Gtk::RadioButton>("btShellTab.network");
    networkTab->join_group(*shellTab);
    const auto segment = [](Gtk::RadioButton* tab, const char* iconName, const std::string& text) {
      tab->set_mode(false);
      auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      auto* i = Gtk::make_managed<Gtk::Image>();
      i->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
      inner->pack_start(*i, Gtk::PACK_SHRINK);
      inner->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
      tab->add(*inner);
      tab->get_accessible()->set_name(text);
    };
    segment(shellTab, "utilities-terminal-symbolic", ui::tr("sotra.sensors.bt_shell.tab.shell"));
    segment(networkTab, "network-workgroup-symbolic", ui::tr("sotra.sensors.bt_shell.tab.network"));
    segments->pack_start(*shellTab, Gtk::PACK_SHRINK);
    segments->pack_start(*networkTab, Gtk::PACK_SHRINK);
    pack_start(*segments, Gtk::PACK_SHRINK);

    auto* stack = ui::named<Gtk::Stack>("btShellPages");
    ulvi::shell_widgets::KioskCommandBlockServices terminal;
    terminal.serial = serial;
    terminal.hardware = ulvi::hardwareTypeForHostName(room->hostname().value_or(""));
    terminal.noun = ui::tr("shell.noun.sensor");
    terminal.transport = transport;
    terminal.templates = std::move(templates);
    stack->add(*pageScroller(ulvi::shell_widgets::makeKioskCommandBlock(host, std::move(terminal))), "shell");
    stack->add(*pageScroller(btNetworkPage(host, serial, transport)), "network");
    stack->set_visible_child("shell");
    shellTab->signal_toggled().connect([stack, shellTab] {
      if (shellTab->get_active()) stack->set_visible_child("shell");
    });
    networkTab->signal_toggled().connect([stack, networkTab] {
      if (networkTab->get_active()) stack->set_visible_child("network");
    });
    pack_start(*stack, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  ~BtShellView() override {
    if (acquired_) clients_->release(address_);
  }

 private:
  std::string address_;
  std::shared_ptr<services::bluetooth::BtClientStore> clients_;
  bool acquired_ = false;
};

}  // namespace

base::async::Task<void> BluetoothShellModal::show(
    ui::OverlayHost& host, std::string btAddress, std::shared_ptr<ulvi::ObservableRoom> room,
    std::shared_ptr<services::bluetooth::BtClientStore> clients,
    std::shared_ptr<ulvi::shell_widgets::BashTemplateRepository> templates) {
  if (!clients) clients = ulvi::di::ServiceLocator::current().tryGet<services::bluetooth::BtClientStore>();
  auto options = panelPlacement("BluetoothShellModal");
  auto opening = host.openDialog(
      [&host, btAddress, room, clients, templates](ui::DialogHandle handle) {
        return std::make_unique<BtShellView>(host, btAddress, room, clients, templates, std::move(handle));
      },
      options);
  (void)co_await std::move(opening);
}

}  // namespace tevra::admin::sotra
