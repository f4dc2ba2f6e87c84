#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include "tevra/presentation/features/kiosk/kiosk/components/event_chips.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk {

Gtk::Widget* makeSetupReminderCard(const SetupReminder& reminder, std::function<void()> onTap) {
  auto* card =
      makeNewEventsCard({.title = ui::tr(reminder.titleKey),
                         .iconAsset = kSetupReminderIcon,
                         .description = setupReminderText(reminder, [](const std::string& k) { return ui::tr(k); }),
                         .actionLabel = ui::tr(reminder.actionKey),
                         .onTap = std::move(onTap),
                         .accentColor = kSetupReminderAccent});
  card->set_name("setupReminderCard");
  return card;
}

namespace {

class NewEventsRow final : public Gtk::Box {
 public:
  explicit NewEventsRow(KioskPageFacts facts) : facts_(std::move(facts)) {
    set_name("newEventsRow");
    observer_ = std::make_unique<ui::Observer>([this] { return build(); });
    pack_start(*observer_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  std::unique_ptr<Gtk::Widget> build() {
    if (!facts_.organizationSet || !facts_.organizationSet()) return std::make_unique<Gtk::Box>();
    const auto reminder = facts_.setupReminder ? setupReminder(facts_.setupReminder()) : std::nullopt;
    if (!reminder) return std::make_unique<Gtk::Box>();
    auto scroll = std::make_unique<Gtk::ScrolledWindow>();
    scroll->set_name("newEventsScroll");
    scroll->set_policy(Gtk::POLICY_ALWAYS, Gtk::POLICY_NEVER);
    scroll->set_overlay_scrolling(false);  // the scrollbar stays visible
    scroll->set_propagate_natural_height(true);
    auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    // The tap only reads the facts' navigation: it needs nothing of the row.
    cards->pack_start(*makeSetupReminderCard(*reminder,
                                             [navigate = facts_.navigate] {
                                               if (navigate) navigate(kSetupRoute);
                                             }),
                      Gtk::PACK_SHRINK);
    scroll->add(*cards);
    scroll->show_all();
    return scroll;
  }

  KioskPageFacts facts_;
  std::unique_ptr<ui::Observer> observer_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNewEventsRow(KioskPageFacts facts) {
  return std::make_unique<NewEventsRow>(std::move(facts));
}

}  // namespace tevra::kiosk
