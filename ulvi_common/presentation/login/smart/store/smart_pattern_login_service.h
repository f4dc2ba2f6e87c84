#pragma once

// Whether the kiosk's personal login applies on this machine, the opening of the smart login dialog, and the
// question asked before an action that needs a person: is one signed in, or can one sign in now.
#include <functional>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace ulvi {

class SmartLoginSession;

struct SmartPatternLoginServiceDeps {
  // Must outlive the service.
  SmartLoginSession* session = nullptr;
  // Default KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
  // Shows the smart login dialog; true when it closed through its success callback, false when cancelled or
  // dismissed. Failures are caught by the service.
  std::function<base::async::Task<bool>()> openDialog{};
  base::async::Scheduler* scheduler = nullptr;  // default Scheduler::current()
};

class SmartPatternLoginService {
 public:
  static constexpr base::async::Millis kSettleDelay{100};

  explicit SmartPatternLoginService(SmartPatternLoginServiceDeps deps);

  bool shouldUseSmartLogin() const;
  // False at once when the smart login does not apply. Never throws.
  base::async::Task<bool> showSmartLoginDialog();
  // True when a person is signed in, or signed in through the dialog now (asked again 100 ms after it closed).
  base::async::Task<bool> checkRights();

 private:
  SmartPatternLoginServiceDeps deps_;
};

}  // namespace ulvi
