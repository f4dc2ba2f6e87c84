#pragma once

#include <chrono>
#include <string>

#include "base/async/scheduler.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"

namespace ulvi {

// A short-lived application error message: any message set goes back to "" about 200 ms later.
// One instance for the process.
class ErrorStore {
 public:
  static constexpr std::chrono::milliseconds kClearDelay{200};

  explicit ErrorStore(base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ErrorStore(const ErrorStore&) = delete;
  ErrorStore& operator=(const ErrorStore&) = delete;

  // Tracked read.
  const std::string& errorMessage() const { return errorMessage_.get(); }
  // Actions.
  void setErrorMessage(std::string message);
  void reset();

  std::string toString() const;

 private:
  base::rx::Observable<std::string> errorMessage_;
  base::rx::Disposer clearing_;  // last: disposed before the cell goes
};

}  // namespace ulvi
