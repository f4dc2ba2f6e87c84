/*
 * Keeps one error message and wipes it again: the constructor's reaction watches the message cell
 * and, after kClearDelay on the given scheduler, calls reset().
 */
#include "ulvi_common/core/stores/error_store.h"

#include "base/rx/batch.h"
#include "base/rx/reaction.h"

namespace ulvi {

ErrorStore::ErrorStore(base::async::Scheduler& scheduler) : errorMessage_(std::string(), "ErrorStore.errorMessage") {
  base::rx::ReactionOptions<std::string> options;
  options.delay = kClearDelay;
  options.scheduler = &scheduler;
  options.name = "ErrorStore.clearing";
  // reset() changes the watched cell too; a run caused by that only writes "" over "", so the
  // cycle ends there.
  clearing_ = base::rx::reaction([this] { return errorMessage_.get(); }, [this](const std::string&) { reset(); },
                                 std::move(options));
}

void ErrorStore::setErrorMessage(std::string message) {
  base::rx::action("ErrorStore.setErrorMessage", [&] { errorMessage_.set(std::move(message)); });
}

void ErrorStore::reset() {
  base::rx::action("ErrorStore.reset", [&] { errorMessage_.set(std::string()); });
}

std::string ErrorStore::toString() const { return "errorMessage: " + errorMessage_.peek(); }

}  // namespace ulvi
