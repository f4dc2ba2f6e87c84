#pragma once

// The kiosk page's body: the grid page (banner, new-event cards, heading, grouped grid, follow-up badge), the
// spinner while the fleet loads or during the empty-state grace, and the empty states with their button.
#include <functional>
#include <memory>

#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view_model.h"

namespace Gtk {
class Widget;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::kiosk {

using WidgetBuilder = std::function<std::unique_ptr<Gtk::Widget>()>;

struct KioskViewOptions {
  KioskViewFacts facts{};
  KioskViewActions actions{};
  KioskGridOptions grid{};
  // The organization message banner, the row of new-event cards, the follow-up badge; none: left out.
  WidgetBuilder banner{};
  WidgetBuilder newEventCards{};
  WidgetBuilder followUpBadge{};
  base::async::Scheduler* scheduler = nullptr;  // default: Scheduler::current()
};

// Starts the page's model when made, stops it when destroyed.
std::unique_ptr<Gtk::Widget> makeKioskView(KioskViewOptions options);

// The page's model (tests).
KioskViewModel& kioskViewModel(Gtk::Widget& view);

// The facts and actions over the application's stores and services: the fleet, the syncers, the messages,
// the alert monitor with the application's alert sound, the floating windows.
KioskViewFacts kioskViewFactsFrom(ulvi::di::ServiceLocator& locator);
KioskViewActions kioskViewActionsFrom(ulvi::di::ServiceLocator& locator);
// Runs `fn` once on the loop below the redraw's priority: after the frame that is due, if one is. The alert
// monitor's `later` (AlertMonitorService::Options).
void afterNextFrame(std::function<void()> fn);

}  // namespace tevra::kiosk
