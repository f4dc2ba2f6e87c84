#pragma once

// How a use case ends the process on purpose (the kiosk's move to another organization, after which the
// machine's supervision starts it again). Injected, so that tests record the request instead of ending the
// test program.

#include <functional>
#include <vector>

#include "base/async/task.h"

namespace ulvi::usecase {

class ApplicationTerminator {
 public:
  virtual ~ApplicationTerminator() = default;
  // Asks for the end of the process with exit status 0. Throws when the process cannot be ended this way.
  virtual base::async::Task<void> terminate() = 0;
};

// The application's orderly shutdown: leaves the caller's stack for one loop turn, waits for what must reach
// the disk (by default the secure storage's opening, so that the token and credential writes queued behind it
// are made), then quits the GLib application, whose main loop returns to the launcher's main with status 0.
// Nothing is cut off in the middle of a loop iteration, unlike exit(). Throws std::runtime_error when the
// process has no GApplication to quit.
class OrderlyApplicationTerminator final : public ApplicationTerminator {
 public:
  using Flush = std::function<base::async::Task<void>()>;

  OrderlyApplicationTerminator();
  explicit OrderlyApplicationTerminator(std::vector<Flush> flushes);

  base::async::Task<void> terminate() override;

 private:
  std::vector<Flush> flushes_;
};

}  // namespace ulvi::usecase
