#include "tevra/presentation/features/kiosk/kiosk/components/new_events_row.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include "base/rx/batch.h"
#include "tevra/presentation/features/kiosk/kiosk/components/event_chips.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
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

using base::async::Task;
using MessagePtr = std::shared_ptr<ulvi::ObservableMessage>;

// A message card's tap: the click first, then its room, if that room is still shown. Holds only copies of
// the facts' functions, so the card may be re-made or gone meanwhile.
Task<void> viewMessage(KioskPageFacts facts, MessageCard card) {
  if (facts.trackClick) {
    auto tracking = facts.trackClick(card.messageId);
    co_await tracking;
  }
  if (!card.roomOid || !facts.rooms || !facts.openRoom) co_return;
  if (auto room = roomWithOid(facts.rooms(), *card.roomOid)) facts.openRoom(room);
}

// The store has logged a refused dismissal; the card stays, since the message stays active, and the carer
// is told (`refused`).
Task<void> dismiss(std::function<Task<void>(std::string)> dismissMessage, std::string messageId,
                   std::function<void()> refused) {
  bool failed = false;
  try {
    auto dismissing = dismissMessage(std::move(messageId));
    co_await dismissing;
  } catch (...) {
    failed = true;
  }
  if (failed && refused) refused();
}

// One message's card, re-made when what it shows of the message (or of its room) changes.
std::unique_ptr<Gtk::Widget> makeMessageCardView(const KioskPageFacts& facts, MessagePtr message,
                                                 std::function<void()> refused) {
  auto view = std::make_unique<ui::Observer>([facts, message, refused]() -> std::unique_ptr<Gtk::Widget> {
    const auto card = messageCard(*message, facts.rooms ? facts.rooms() : RoomList{});
    NewEventsCardOptions o;
    o.title = card.title;
    o.iconAsset = kMessageCardIcon;
    o.description = card.text;
    o.actionLabel = ui::tr(kMessageCardActionKey);
    if (card.counter) o.trailing = makeEventChip(std::to_string(*card.counter));
    o.onTap = [facts, card] { viewMessage(facts, card).detach(); };
    o.roomLabel = card.roomLabel;
    if (facts.dismissMessage) {
      o.onDismiss = [dismissMessage = facts.dismissMessage, id = card.messageId, refused] {
        dismiss(dismissMessage, id, refused).detach();
      };
    }
    o.accentColor = kMessageCardAccent;
    // A plain holder owns the managed card, so the card goes with it.
    auto holder = std::make_unique<Gtk::Box>();
    auto* widget = makeNewEventsCard(std::move(o));
    widget->set_name("messageCard:" + card.messageId);
    holder->pack_start(*widget, Gtk::PACK_SHRINK);
    return holder;
  });
  return view;
}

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
    messageCards_.clear();
    if (!facts_.organizationSet || !facts_.organizationSet()) return std::make_unique<Gtk::Box>();
    const auto reminder = facts_.setupReminder ? setupReminder(facts_.setupReminder()) : std::nullopt;
    const auto messages = facts_.messages ? facts_.messages() : std::vector<MessagePtr>{};
    if (!reminder && messages.empty()) return std::make_unique<Gtk::Box>();
    auto scroll = std::make_unique<Gtk::ScrolledWindow>();
    scroll->set_name("newEventsScroll");
    // The scrollbar stays visible while the cards are wider than the page; a row that fits has nothing to scroll.
    scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroll->set_overlay_scrolling(false);
    scroll->set_propagate_natural_height(true);
    auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    if (reminder) {
      // The tap only reads the facts' navigation: it needs nothing of the row.
      cards->pack_start(*makeSetupReminderCard(*reminder,
                                               [navigate = facts_.navigate] {
                                                 if (navigate) navigate(kSetupRoute);
                                               }),
                        Gtk::PACK_SHRINK);
    }
    for (const auto& message : messages) {
      if (!message) continue;
      // Made outside this builder's tracking: each card follows its own message.
      auto card = base::rx::untracked([&] {
        return makeMessageCardView(facts_, message, [this, alive = scope_.token()] {
          if (!alive) return;
          if (auto* host = ui::OverlayHost::of(*this))
            host->showSnackBarText(ui::tr("message.dismiss_failed"), ui::SnackBarKind::error);
        });
      });
      cards->pack_start(*card, Gtk::PACK_SHRINK);
      messageCards_.push_back(std::move(card));
    }
    scroll->add(*cards);
    scroll->show_all();
    return scroll;
  }

  KioskPageFacts facts_;
  std::unique_ptr<ui::Observer> observer_;
  // Owned here, packed into the current row; they go before the row that holds them (declared after it).
  std::vector<std::unique_ptr<Gtk::Widget>> messageCards_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNewEventsRow(KioskPageFacts facts) {
  return std::make_unique<NewEventsRow>(std::move(facts));
}

}  // namespace tevra::kiosk
