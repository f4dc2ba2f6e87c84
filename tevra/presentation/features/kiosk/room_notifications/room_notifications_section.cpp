/*
 * Shows a room's messages as a card that an observer rebuilds. The section is a box holding one
 * ui::Observer, whose builder asks roomNotificationRows for the rows and lays each out with
 * notificationItem, or returns null when there are none. Rows, badge count and ages of one build
 * come from a single call, so they agree with each other. The button at the foot goes through the
 * openPreferences option, which falls back to a placeholder dialog.
 */
#include "tevra/presentation/features/kiosk/room_notifications/room_notifications_section.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "base/sys/clock.h"
#include "tevra/presentation/features/kiosk/room_notifications/model/room_notifications_model.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk::notifications {
namespace {

void addClass(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// The stylesheet's class of one of the three icon backgrounds.
const char* backgroundClass(std::uint32_t argb) {
  // The whole ARGB value has to match, alpha byte included; any other shade gets the grey class.
  if (argb == 0xFFFFE0B2) return "notification-icon-orange";
  if (argb == 0xFFFFCDD2) return "notification-icon-red";
  return "notification-icon-grey";
}

// Packs icon, dot, texts and age from left to right. Only the texts take the spare width, which
// keeps the age at the right edge.
Gtk::Widget* notificationItem(const NotificationRow& row) {
  auto* item = ui::named<Gtk::Box>("notificationItem", Gtk::ORIENTATION_HORIZONTAL, 10);
  addClass(*item, "notification-item");
  auto* icon = ui::named<Gtk::Box>("notificationItemIcon");
  addClass(*icon, "notification-icon");
  addClass(*icon, backgroundClass(row.iconBackground));
  icon->set_size_request(36, 36);
  icon->set_valign(Gtk::ALIGN_START);
  auto* picture = ui::tevraSvgPicture(row.iconAsset, 20, 0xFF102444);
  // The asset path is part of the name, so a lookup by name can tell which icon a row shows.
  picture->set_name("notificationItemPicture:" + row.iconAsset);
  picture->set_halign(Gtk::ALIGN_CENTER);
  picture->set_valign(Gtk::ALIGN_CENTER);
  icon->pack_start(*picture, Gtk::PACK_EXPAND_WIDGET);
  item->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* dot = Gtk::make_managed<Gtk::Box>();
  addClass(*dot, "unwatched-dot");
  dot->set_size_request(8, 8);
  dot->set_valign(Gtk::ALIGN_CENTER);
  item->pack_start(*dot, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = ui::named<Gtk::Label>("notificationItemTitle", row.title);
  addClass(*title, "title-small");
  auto* text = ui::named<Gtk::Label>("notificationItemText", row.text);
  addClass(*text, "body-small");
  // Without wrapping, a GTK label asks for the full width of its text, and a long message would
  // widen the whole card.
  text->set_line_wrap(true);
  for (auto* l : {title, text}) {
    l->set_xalign(0);
    texts->pack_start(*l, Gtk::PACK_SHRINK);
  }
  item->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* age = ui::named<Gtk::Label>("notificationItemAge", row.age);
  addClass(*age, "label-small");
  age->set_valign(Gtk::ALIGN_START);
  item->pack_end(*age, Gtk::PACK_SHRINK);
  return item;
}

// Does nothing when the widget has no overlay host. The content builder captures nothing, so the
// dialog does not depend on the section that opened it, and the call's result is detached instead
// of kept.
void openPreferencesPlaceholder(Gtk::Widget& context) {
  auto* host = ui::OverlayHost::of(context);
  if (!host) return;
  ui::TevraDialogManager::showSlideDialog(
      *host,
      [](ui::DialogHandle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
        box->set_name("notificationPreferencesPlaceholder");
        box->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("messaging.manage_preferences")), Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      },
      "NotificationPreferences")
      .detach();
}

class RoomNotificationsSection final : public Gtk::Box {
 public:
  RoomNotificationsSection(std::shared_ptr<ulvi::ObservableRoom> room, RoomNotificationsOptions options)
      : room_(std::move(room)), options_(std::move(options)) {
    set_name("roomNotificationsSection");
    // Both defaults are filled in before the observer exists, because build() dereferences the
    // store and the button calls the function without a test.
    if (!options_.messages) options_.messages = ulvi::di::ServiceLocator::current().get<ulvi::MessageStore>();
    if (!options_.openPreferences) options_.openPreferences = openPreferencesPlaceholder;
    observer_ = std::make_unique<ui::Observer>([this] { return build(); });
    pack_start(*observer_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  std::unique_ptr<Gtk::Widget> build() {
    const auto rows = roomNotificationRows(*options_.messages, *room_, base::sys::Clock::current().now());
    // Leaves before any widget is made, so an empty list has no header, badge or button either.
    if (rows.empty()) return nullptr;
    auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    card->set_name("roomNotificationsCard");
    addClass(*card, "room-notifications-card");
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = ui::named<Gtk::Label>("notifications_title", ui::tr("tevra.notifications"));
    addClass(*title, "title-medium");
    title->set_xalign(0);
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* badge = ui::named<Gtk::Label>("roomNotificationsBadge", std::to_string(rows.size()));
    addClass(*badge, "notification-chip");
    badge->set_size_request(24, 24);
    header->pack_end(*badge, Gtk::PACK_SHRINK);
    card->pack_start(*header, Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Dividers stand between rows only: three rows get two.
      if (i > 0) card->pack_start(*ui::named<Gtk::Separator>("roomNotificationsDivider"), Gtk::PACK_SHRINK);
      card->pack_start(*notificationItem(rows[i]), Gtk::PACK_SHRINK);
    }
    auto* preferences = ui::named<Gtk::Button>("roomNotificationsPreferences");
    preferences->set_relief(Gtk::RELIEF_NONE);
    preferences->set_halign(Gtk::ALIGN_START);
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    inner->pack_start(*ui::tevraSvgPicture(ui::iconAsset("settings"), 16, 0xFF4CB3B3), Gtk::PACK_SHRINK);
    inner->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("messaging.manage_preferences")), Gtk::PACK_SHRINK);
    preferences->add(*inner);
    // The section itself is the context, not the button, which belongs to one build of the card
    // and goes with it.
    preferences->signal_clicked().connect([this] { options_.openPreferences(*this); });
    card->pack_start(*preferences, Gtk::PACK_SHRINK);
    // GTK 3 widgets start hidden, and the constructor's show_all() cannot reach a card built
    // later, so each build shows its own.
    card->show_all();
    return card;
  }

  std::shared_ptr<ulvi::ObservableRoom> room_;
  RoomNotificationsOptions options_;
  // Declared last and so destroyed first: its builder reads room_ and options_ through the
  // captured this. The box does not own the observer, this pointer does.
  std::unique_ptr<ui::Observer> observer_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeRoomNotificationsSection(std::shared_ptr<ulvi::ObservableRoom> room,
                                                          RoomNotificationsOptions options) {
  return std::make_unique<RoomNotificationsSection>(std::move(room), std::move(options));
}

}  // namespace tevra::kiosk::notifications
