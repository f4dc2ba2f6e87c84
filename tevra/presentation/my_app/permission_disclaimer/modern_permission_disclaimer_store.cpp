/*
 * Runs the permission requests of the disclaimer and publishes their outcome through three
 * observables: the requirements, the busy flag and the last error. A request raises the busy flag,
 * asks the service, then either marks the requirement accepted or sets an error, and lowers the
 * flag on each of these paths. The all-accepted callback runs from inside the request that
 * completes the list.
 */
#include "tevra/presentation/my_app/permission_disclaimer/modern_permission_disclaimer_store.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/rx/batch.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::presentation::my_app {

namespace {

// Rethrowing is the way to get the exception's type back from the pointer. The pointer must not be
// null, which holds for a call made inside a catch block.
std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::shared_ptr<ModernPermissionDisclaimerStore> ModernPermissionDisclaimerStore::create(
    std::shared_ptr<ulvi::PermissionService> service, std::function<void()> onAllAccepted) {
  // The constructor is private, so std::make_shared cannot reach it. Shared ownership from the
  // start is required because requestPermission calls shared_from_this.
  return std::shared_ptr<ModernPermissionDisclaimerStore>(
      new ModernPermissionDisclaimerStore(std::move(service), std::move(onAllAccepted)));
}

ModernPermissionDisclaimerStore::ModernPermissionDisclaimerStore(std::shared_ptr<ulvi::PermissionService> service,
                                                                 std::function<void()> onAllAccepted)
    : service_(std::move(service)),
      onAllAccepted_(std::move(onAllAccepted)),
      requirements_(std::vector<ulvi::PermissionRequirement>{}, "_ModernPermissionDisclaimerScreenState.requirements") {
  // Checked before the first use of the service on the next line, so a null service gives an
  // exception instead of a null dereference.
  if (!service_) throw std::invalid_argument("the disclaimer needs a PermissionService");
  requirements_.set(service_->getRequiredPermissions());
}

base::async::Task<void> ModernPermissionDisclaimerStore::requestPermission(ulvi::PermissionType type) {
  // The task keeps the store alive; the view may go meanwhile.
  return run(shared_from_this(), type);
}

base::async::Task<void> ModernPermissionDisclaimerStore::run(std::shared_ptr<ModernPermissionDisclaimerStore> self,
                                                             ulvi::PermissionType type) {
  // Nothing suspends between this test and raising the flag, so of two quick presses the second
  // returns here and leaves the state untouched.
  if (self->busy_.peek()) co_return;
  base::rx::action("_requestPermission", [&] {
    self->busy_.set(true);
    self->error_.set(std::nullopt);
  });
  // A copy, used only to name the permission in the log; a type that is not listed is logged as
  // "?" and still requested.
  const auto current = self->requirements_.peek();
  const auto it = std::find_if(current.begin(), current.end(), [&](const auto& r) { return r.type == type; });
  const std::string described = it != current.end() ? ulvi::toString(*it) : std::string("?");
  try {
    bool granted = true;
    // Push notifications are only recorded as accepted, so granted stays true. Any other type
    // takes the Bluetooth path, where acceptance is stored only after a grant.
    if (type == ulvi::PermissionType::pushNotifications) {
      co_await self->service_->markPushNotificationsAccepted();
    } else {
      granted = co_await self->service_->requestBluetoothPermissions();
      if (granted)
        co_await self->service_->markPermissionAccepted(std::string(ulvi::PermissionService::kBluetoothAcceptedKey));
    }
    if (!granted) {
      base::rx::action("_requestPermission", [&] { self->error_.set(Error{std::string(kRefusedKey), {}}); });
    } else {
      // Read again because the list may have changed during the waits above. With push already
      // accepted, granting Bluetooth completes a list of these two and the callback runs; with
      // push still open only the list is updated.
      auto next = self->requirements_.peek();
      for (auto& r : next)
        if (r.type == type) r = r.acceptedCopy();
      base::rx::action("_requestPermission", [&] { self->requirements_.set(next); });
      const bool all = std::all_of(next.begin(), next.end(), [](const auto& r) { return r.accepted; });
      if (all) {
        ulvi::Logger::instance().user("All required permissions accepted");
        // The busy flag is still up here, so a request started from the callback returns at once.
        if (self->onAllAccepted_) self->onAllAccepted_();
      }
    }
  } catch (...) {
    const std::string detail = describe(std::current_exception());
    ulvi::Logger::instance().userError("Error requesting permission " + described, detail);
    base::rx::action("_requestPermission", [&] {
      self->error_.set(Error{{}, ulvi::tr("common.permission.disclaimer.request_failed") + ": " + detail});
    });
  }
  // Reached after a grant, a refusal or a caught failure; if the flag stayed up, every later
  // request would return at the first test.
  base::rx::action("_requestPermission", [&] { self->busy_.set(false); });
}

// Independent of the busy flag and of the error shown: a failure goes to whoever awaits the task.
base::async::Task<void> ModernPermissionDisclaimerStore::openAppSettings() { return service_->openAppSettings(); }

}  // namespace tevra::presentation::my_app
