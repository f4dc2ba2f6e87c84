/*
 * Asks for confirmation before a user is deleted, runs the deletion through the shared
 * UsersScreenStore and reports the outcome through the callbacks in the options. The dialog keeps
 * no busy state of its own: a reaction on the store's flag switches the confirm button between its
 * label and a spinner. The confirm click starts onDelete, a coroutine that may outlast the dialog
 * and therefore ends on copies of what it needs.
 */
#include "tevra/presentation/features/admin/user/view/user_delete_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::user {

namespace {

class UserDeleteDialog final : public Gtk::Box {
 public:
  UserDeleteDialog(ui::DialogHandle handle, UserDeleteDialogOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), handle_(std::move(handle)), options_(std::move(options)) {
    set_name("userDeleteDialog");
    get_style_context()->add_class("care-unit-delete-dialog");
    set_size_request(380, -1);
    auto* icon = ui::tevraSvgPicture(ui::iconAsset("org-delete-outline"), 40, 0xFFDC2626);
    icon->set_halign(Gtk::ALIGN_START);
    auto* title = ui::named<Gtk::Label>("userDeleteTitle", ui::tr("delete_user"));
    handle_.setTitle(title->get_text());
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    auto* message = ui::named<Gtk::Label>("userDeleteMessage", ui::tr("delete_user_message"));
    message->set_xalign(0);
    message->set_line_wrap(true);
    message->set_max_width_chars(44);
    message->get_style_context()->add_class("dim-label");
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    buttons->set_homogeneous(true);
    auto* cancel = ui::named<Gtk::Button>("user_delete_cancel_button", ui::tr("common.dialog.action.cancel"));
    confirm_ = ui::named<Gtk::Button>("user_delete_confirm_button");
    confirm_->get_style_context()->add_class("notification-delete-confirm");
    // The button holds a box instead of a text of its own, so its accessible name is given
    // explicitly. It also stays in place while the spinner replaces the label.
    confirm_->get_accessible()->set_name(ui::tr("tevra.delete"));
    confirmLabel_ = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.delete"));
    spinner_ = Gtk::make_managed<Gtk::Spinner>();
    spinner_->set_size_request(16, 16);
    auto* face = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    face->set_halign(Gtk::ALIGN_CENTER);
    face->pack_start(*confirmLabel_, Gtk::PACK_SHRINK);
    face->pack_start(*spinner_, Gtk::PACK_SHRINK);
    confirm_->add(*face);
    // Cancel is the default button, so deleting takes a deliberate choice of the other one.
    ui::setDialogDefault(*cancel);
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(false); });
    scope_.connect(confirm_->signal_clicked(), [this] { onDelete().detach(); });
    buttons->pack_start(*cancel, Gtk::PACK_EXPAND_WIDGET);
    buttons->pack_start(*confirm_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*icon, Gtk::PACK_SHRINK);
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*message, Gtk::PACK_SHRINK);
    pack_end(*buttons, Gtk::PACK_SHRINK);
    // This also shows the spinner, so it must come before the reaction, which hides it again while
    // nothing is being deleted.
    show_all();
    // Process-wide: while any deletion runs, every open delete dialog waits.
    scope_.react([this] { return options_.store && options_.store->isDeletingUser(); },
                 [this](bool deleting) {
                   confirm_->set_sensitive(!deleting);
                   confirmLabel_->set_visible(!deleting);
                   spinner_->set_visible(deleting);
                   if (deleting)
                     spinner_->start();
                   else
                     spinner_->stop();
                 });
  }

 private:
  base::async::Task<void> onDelete() {
    // The insensitive button already blocks clicks during a deletion; this check holds the rule
    // for the store itself, whose single flag serves one deletion at a time. Without a store the
    // click does nothing.
    if (!options_.store || options_.store->isDeletingUser()) co_return;
    // Everything the ending needs is copied: the dialog may be gone by then.
    auto store = options_.store;
    auto options = options_;
    auto handle = handle_;
    auto alive = scope_.token();
    // Needs no try block: deleteUser turns exceptions into false.
    const bool done = co_await store->deleteUser(options.user);
    // The dialog was closed or destroyed during the deletion. A success is still reported, through
    // its own callback, and a failure ends silently.
    if (!alive || !handle.isOpen()) {
      if (done && options.onLateSuccess) options.onLateSuccess();
      co_return;
    }
    // The dialog stays open after an error. The store has lowered its flag by now, so the button
    // is usable for another attempt.
    if (!done) {
      if (options.onError) options.onError();
      co_return;
    }
    // The order matters to the callbacks: onSuccess runs while the dialog is still open, onClosed
    // after it has closed. Closing may destroy the dialog, so only the local copies are used.
    if (options.onSuccess) options.onSuccess();
    handle.close(true);
    if (options.onClosed) options.onClosed();
  }

  ui::DialogHandle handle_;
  UserDeleteDialogOptions options_;
  Gtk::Button* confirm_ = nullptr;
  Gtk::Label* confirmLabel_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  // Destroyed first, as the last member, so the reaction ends before the widget pointers and
  // options it uses.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeUserDeleteDialog(ui::DialogHandle handle, UserDeleteDialogOptions options) {
  return std::make_unique<UserDeleteDialog>(std::move(handle), std::move(options));
}

}  // namespace tevra::admin::user
