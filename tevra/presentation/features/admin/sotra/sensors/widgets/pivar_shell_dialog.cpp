#include "tevra/presentation/features/admin/sotra/sensors/widgets/pivar_shell_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/entity/bash/hardware_type.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/kiosk_command_block.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

std::unique_ptr<Gtk::Widget> pivarShellContent(ui::OverlayHost& host, const std::string& serial,
                                               ulvi::HardwareType hardware, ui::DialogHandle handle) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_name("pivarShellDialog");
  box->set_border_width(12);
  box->set_size_request(920, 640);
  box->pack_start(*panelDialogHeader("utilities-terminal-symbolic", ui::tr("sotra.sensors.edit.action.pivar_shell"),
                                     "pivarShellClose", ui::tr("shell.transfer.close"), handle),
                  Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ulvi::shell_widgets::KioskCommandBlockServices services;
  services.serial = serial;
  services.hardware = hardware;
  services.noun = ui::tr("shell.noun.sensor");
  auto block = ulvi::shell_widgets::makeKioskCommandBlock(host, std::move(services));
  // The scroller's child lives as long as the dialog's content.
  scroller->add(*Gtk::manage(block.release()));
  box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
  return box;
}

}  // namespace

base::async::Task<void> PivarShellDialog::show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
  const auto serial = normalizedSerial(room->serial().value_or(""));
  if (!serial) {
    host.showSnackBar("sotra.sensors.edit.action.pivar_shell.no_serial", ui::SnackBarKind::error);
    co_return;
  }
  const auto hardware = ulvi::hardwareTypeForHostName(room->hostname().value_or(""));
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = "PivarShellDialog";
  const std::string s = *serial;
  auto opening = host.openDialog(
      [&host, s, hardware](ui::DialogHandle handle) { return pivarShellContent(host, s, hardware, std::move(handle)); },
      options);
  (void)co_await std::move(opening);
}

}  // namespace tevra::admin::sotra
