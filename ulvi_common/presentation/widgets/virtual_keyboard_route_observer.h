#pragma once

// Hides the on-screen keyboard whenever the navigator changes page or opens or closes a popup route, at the
// end of the current frame.
#include <sigc++/connection.h>

#include "base/async/scheduler.h"

namespace ui {
class Navigator;
}

namespace ulvi {

class VirtualKeyboardService;

class VirtualKeyboardRouteObserver {
 public:
  explicit VirtualKeyboardRouteObserver(ui::Navigator& navigator);
  VirtualKeyboardRouteObserver(ui::Navigator& navigator, VirtualKeyboardService& service,
                               base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~VirtualKeyboardRouteObserver();
  VirtualKeyboardRouteObserver(const VirtualKeyboardRouteObserver&) = delete;
  VirtualKeyboardRouteObserver& operator=(const VirtualKeyboardRouteObserver&) = delete;

 private:
  VirtualKeyboardService& service_;
  base::async::Scheduler& scheduler_;
  sigc::connection connection_;
  base::async::TimerHandle pending_;
};

}  // namespace ulvi
