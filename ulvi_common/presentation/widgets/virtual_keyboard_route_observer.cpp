/*
 * Answers each route change signal by scheduling the service's hideKeyboard through
 * ui::afterNextFrame, keeping the returned handle in pending_.
 */
#include "ulvi_common/presentation/widgets/virtual_keyboard_route_observer.h"

#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace ulvi {

VirtualKeyboardRouteObserver::VirtualKeyboardRouteObserver(ui::Navigator& navigator)
    : VirtualKeyboardRouteObserver(navigator, VirtualKeyboardService::instance()) {}

VirtualKeyboardRouteObserver::VirtualKeyboardRouteObserver(ui::Navigator& navigator, VirtualKeyboardService& service,
                                                           base::async::Scheduler& scheduler)
    : service_(service), scheduler_(scheduler) {
  connection_ = navigator.signalRouteChanged().connect(
      [this](const std::string&) { pending_ = ui::afterNextFrame(scheduler_, [this] { service_.hideKeyboard(); }); });
}

// The slot captures this, so it is cut here; a navigator that outlives the observer would
// otherwise call into a destroyed object.
VirtualKeyboardRouteObserver::~VirtualKeyboardRouteObserver() { connection_.disconnect(); }

}  // namespace ulvi
