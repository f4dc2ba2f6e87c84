#pragma once

// The row of new-event cards above the kiosk grid: the guided-installation reminder when it applies, then one
// card per active organization message. Nothing (an empty box) without a current organization or without a
// card. The row is re-made when the cards to show change, each message card when its message changes, so a
// change there does not touch the grid.

#include <memory>

#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_page_facts.h"

namespace Gtk {
class Widget;
}

namespace tevra::kiosk {

std::unique_ptr<Gtk::Widget> makeNewEventsRow(KioskPageFacts facts);

// The reminder's card (managed), tapping it calls `onTap`.
Gtk::Widget* makeSetupReminderCard(const SetupReminder& reminder, std::function<void()> onTap);

}  // namespace tevra::kiosk
