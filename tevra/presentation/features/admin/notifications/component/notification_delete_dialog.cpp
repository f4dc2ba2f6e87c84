#include "tevra/presentation/features/admin/notifications/component/notification_delete_dialog.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <utility>

#include "base/async/task.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::notifications {

namespace {

class NotificationDeleteDialog final : public Gtk::Box {
 public:
  NotificationDeleteDialog(ui::DialogHandle handle, NotificationDeleteDialogOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), handle_(std::move(handle)), options_(std::move(options)) {
    set_name("notificationDeleteDialog");
    get_style_context()->add_class("notification-delete-dialog");
    set_size_request(350, -1);
    auto* icon = ui::tevraSvgPicture(ui::iconAsset("org-delete-outline"), 40, 0xFFDC2626);
    icon->set_halign(Gtk::ALIGN_START);
    auto* title = ui::named<Gtk::Label>("notificationDeleteTitle", ui::tr("tevra.delete_notification"));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    // The label is markup-escaped: a channel's name is the server's text.
    auto* message = ui::named<Gtk::Label>("notificationDeleteMessage");
    message->set_markup(Glib::Markup::escape_text(ui::tr("tevra.delete_notification_message")) + " <b><i>\"" +
                        Glib::Markup::escape_text(options_.channel ? options_.channel->label() : std::string()) +
                        "\"</i></b> ?");
    message->set_line_wrap(true);
    message->set_max_width_chars(40);
    message->set_xalign(0);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    buttons->set_homogeneous(true);
    auto* cancel = ui::named<Gtk::Button>("notificationDeleteCancel", ui::tr("common.dialog.action.cancel"));
    confirm_ = ui::named<Gtk::Button>("notification_delete_confirm_button", ui::tr("tevra.delete"));
    confirm_->get_style_context()->add_class("notification-delete-confirm");
    ui::setDialogDefault(*cancel);
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(false); });
    scope_.connect(confirm_->signal_clicked(), [this] { deleteNotification().detach(); });
    buttons->pack_start(*cancel, Gtk::PACK_EXPAND_WIDGET);
    buttons->pack_start(*confirm_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*icon, Gtk::PACK_SHRINK);
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*message, Gtk::PACK_SHRINK);
    pack_end(*buttons, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  base::async::Task<void> deleteNotification() {
    if (deleting_ || !options_.store || !options_.channel) co_return;
    deleting_ = true;
    confirm_->set_sensitive(false);
    auto alive = scope_.token();
    const bool deleted = co_await options_.store->deleteNotificationChannel(options_.channel);
    if (!alive) co_return;  // the dialog went meanwhile
    deleting_ = false;
    confirm_->set_sensitive(true);
    if (!deleted) co_return;  // stays open; the deletion has reported why
    if (options_.popups) options_.popups->showSuccess("tevra.notification_deleted_successfully");
    if (options_.onDeleted) options_.onDeleted();
  }

  ui::DialogHandle handle_;
  NotificationDeleteDialogOptions options_;
  Gtk::Button* confirm_ = nullptr;
  bool deleting_ = false;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNotificationDeleteDialog(ui::DialogHandle handle,
                                                          NotificationDeleteDialogOptions options) {
  return std::make_unique<NotificationDeleteDialog>(std::move(handle), std::move(options));
}

}  // namespace tevra::admin::notifications
