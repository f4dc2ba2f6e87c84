#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ui {

using base::async::Task;

Task<std::any> TevraDialogManager::showDialog(OverlayHost& host, DialogBuilder child, DialogOptions options) {
  return host.openDialog(std::move(child), std::move(options));
}

Task<std::any> TevraDialogManager::showSlideDialog(OverlayHost& host, DialogBuilder child, std::string barrierLabel) {
  DialogOptions options;
  options.placement = ulvi::DialogPlacement::side;
  options.barrierLabel = std::move(barrierLabel);
  options.slide = true;
  return host.openDialog(std::move(child), std::move(options));
}

Task<std::any> TevraDialogManager::showCenteredDialog(OverlayHost& host, DialogBuilder child,
                                                      std::string barrierLabel) {
  DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.barrierLabel = std::move(barrierLabel);
  return host.openDialog(std::move(child), std::move(options));
}

namespace {

std::unique_ptr<Gtk::Widget> confirmContent(DialogHandle handle, const std::string& titleKey,
                                            const std::string& messageKey) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->get_style_context()->add_class("confirm-dialog");
  auto* title = named<Gtk::Label>("confirmTitle", tr(titleKey));
  title->get_style_context()->add_class("title-large");
  auto* message = named<Gtk::Label>("confirmMessage", tr(messageKey));
  message->set_line_wrap(true);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* cancel = named<Gtk::Button>("cancelButton", tr("common.dialog.cancel"));
  auto* confirm = named<Gtk::Button>("confirmButton", tr("common.dialog.confirm"));
  confirm->get_style_context()->add_class("suggested-action");
  // The handle does nothing once the dialog closed, so the buttons need no scope.
  cancel->signal_clicked().connect([handle] { handle.close(false); });
  confirm->signal_clicked().connect([handle] { handle.close(true); });
  buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
  buttons->pack_start(*confirm, Gtk::PACK_SHRINK);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  box->pack_start(*message, Gtk::PACK_SHRINK);
  box->pack_end(*buttons, Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey) {
  auto answer = TevraDialogManager::showCenteredDialog(
      host, [titleKey, messageKey](DialogHandle h) { return confirmContent(h, titleKey, messageKey); }, "TevraConfirm");
  // Only the answer is read after the await: the host may be gone by then.
  const std::any result = co_await answer;
  const bool* yes = std::any_cast<bool>(&result);
  co_return yes&&* yes;
}

}  // namespace ui
