/*
 * Opens modal dialogs through an OverlayHost and builds a ready-made confirm question on top of
 * that. The dialog helpers turn a builder and a label into DialogOptions and hand back the host's
 * task, which yields a std::any. showConfirm goes through showAlertDialog with confirmContent as
 * its builder; the buttons close the dialog through its handle with a bool, and the coroutine
 * reads that bool back out of the any. The type the buttons pass and the type read after the await
 * must therefore stay the same.
 */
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

// Leaves slide and fitContent at their defaults; fitContent is what sets showAlertDialog apart
// from this one.
Task<std::any> TevraDialogManager::showCenteredDialog(OverlayHost& host, DialogBuilder child,
                                                      std::string barrierLabel) {
  DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.barrierLabel = std::move(barrierLabel);
  return host.openDialog(std::move(child), std::move(options));
}

Task<std::any> TevraDialogManager::showAlertDialog(OverlayHost& host, DialogBuilder child, std::string barrierLabel) {
  DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.barrierLabel = std::move(barrierLabel);
  options.fitContent = true;
  return host.openDialog(std::move(child), std::move(options));
}

// GTK lets a widget grab the default only if it can be one, so that flag is set before the map
// handler runs. The handler holds the button by reference, which works because the connection
// belongs to the button's own signal and goes with it.
void setDialogDefault(Gtk::Button& button) {
  button.set_can_default(true);
  button.set_receives_default(true);
  // Only a widget inside a window can be its default: wait until the dialog shows.
  button.signal_map().connect([&button] {
    button.grab_default();
    button.grab_focus();
  });
}

namespace {

std::unique_ptr<Gtk::Widget> confirmContent(DialogHandle handle, const std::string& titleKey,
                                            const std::string& messageKey, const ConfirmButtons& keys,
                                            const TextArguments& arguments) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->get_style_context()->add_class("confirm-dialog");
  auto* title = named<Gtk::Label>("confirmTitle", tr(titleKey));
  title->get_style_context()->add_class("title-large");
  handle.setTitle(title->get_text());
  auto* message = named<Gtk::Label>("confirmMessage", translateWith(messageKey, arguments));
  message->set_line_wrap(true);
  // Wrapping alone leaves the natural width at that of the whole text; the cap of 60 characters
  // makes a long message break into lines instead of widening a dialog that fits its content.
  message->set_max_width_chars(60);
  message->set_xalign(0);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* confirm = named<Gtk::Button>("confirmButton", tr(keys.confirmKey));
  confirm->get_style_context()->add_class("suggested-action");
  setDialogDefault(*confirm);
  // The handle does nothing once the dialog closed, so the buttons need no scope.
  confirm->signal_clicked().connect([handle] { handle.close(true); });
  // Cancel is packed before confirm, so it stands first in the row; with an empty key confirm
  // stands alone.
  if (!keys.cancelKey.empty()) {
    auto* cancel = named<Gtk::Button>("cancelButton", tr(keys.cancelKey));
    cancel->signal_clicked().connect([handle] { handle.close(false); });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
  }
  buttons->pack_start(*confirm, Gtk::PACK_SHRINK);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  box->pack_start(*message, Gtk::PACK_SHRINK);
  box->pack_end(*buttons, Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey) {
  return showConfirm(host, std::move(titleKey), std::move(messageKey), ConfirmButtons{});
}

Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey, ConfirmButtons buttons) {
  return showConfirm(host, std::move(titleKey), std::move(messageKey), std::move(buttons), TextArguments{});
}

Task<bool> showConfirm(OverlayHost& host, std::string titleKey, std::string messageKey, ConfirmButtons buttons,
                       TextArguments arguments) {
  // The builder copies the keys and arguments, so it does not lean on this coroutine's frame.
  // Making the task in a statement of its own also ends the temporaries before the co_await.
  auto answer = TevraDialogManager::showAlertDialog(
      host,
      [titleKey, messageKey, buttons, arguments](DialogHandle h) {
        return confirmContent(h, titleKey, messageKey, buttons, arguments);
      },
      "TevraConfirm");
  // Only the answer is read after the await: the host may be gone by then.
  const std::any result = co_await answer;
  // The pointer form of any_cast gives null instead of throwing when the any is empty or holds
  // another type. So close(true) gives true, close(false) gives false, and a dialog closed without
  // a result gives false as well.
  const bool* yes = std::any_cast<bool>(&result);
  co_return yes&&* yes;
}

}  // namespace ui
