#pragma once

// The row of new-event cards above the kiosk grid: the guided-installation reminder when it applies. Nothing
// (an empty box) without a current organization or without a card. Re-made on its own when what it reads
// changes, so a change there does not touch the grid.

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
