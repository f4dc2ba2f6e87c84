#include "ulvi_common/presentation/widgets/multi_follow_up_badge.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_session_guard.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"

namespace ulvi {

std::unique_ptr<Gtk::Widget> makeMultiFollowUpBadge(MultiFollowUpStoreInterface& followUp,
                                                    FloatingWindowService& service, bool enabled) {
  auto observer = std::make_unique<ui::Observer>([&followUp, &service, enabled]() -> std::unique_ptr<Gtk::Widget> {
    const auto count = enabled ? followUp.watchedRooms().size() : 0;
    if (count == 0) return nullptr;
    auto button = std::make_unique<Gtk::Button>();
    button->set_name("multiFollowUpBadge");
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("multi-follow-up-badge");
    std::string tooltip = ui::tr(count == 1 ? "kiosk.follow_up.badge_one" : "kiosk.follow_up.badge_other");
    if (const auto at = tooltip.find("{count}"); at != std::string::npos) tooltip.replace(at, 7, std::to_string(count));
    button->set_tooltip_text(tooltip);
    button->get_accessible()->set_name(tooltip);  // a button holding a box takes no name from its labels
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    // The eye is drawn from the icons: the kiosk's fonts have no emoji, and "👁" showed as a box of hex digits.
    auto* eye = Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset("eye_icon"), 20));
    auto* bubble = ui::named<Gtk::Label>("multiFollowUpBadgeCount", std::to_string(count));
    bubble->get_style_context()->add_class("badge-count");
    bubble->set_valign(Gtk::ALIGN_START);
    row->pack_start(*eye, Gtk::PACK_SHRINK);
    row->pack_start(*bubble, Gtk::PACK_SHRINK);
    button->add(*row);
    // The button owns the slot; the store and the service outlive the badge.
    button->signal_clicked().connect([&followUp, &service] { showWatchedRoomWindows(followUp, service); });
    return button;
  });
  observer->set_name("multiFollowUpBadgeHost");
  return observer;
}

}  // namespace ulvi
