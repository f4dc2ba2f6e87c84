#include "tevra/services/support/relay_instance_id_service.h"

#include <exception>
#include <utility>

#include "base/async/completer.h"
#include "base/async/state_error.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/services/uuid_v4.h"

namespace tevra::services::support {

struct RelayInstanceIdService::Creation {
  base::async::Completer<std::string> done;
};

RelayInstanceIdService::RelayInstanceIdService(std::shared_ptr<ulvi::SharedPreferenceHelper> preferences)
    : preferences_(std::move(preferences)) {}

RelayInstanceIdService::~RelayInstanceIdService() = default;

std::string RelayInstanceIdService::cached() const {
  if (!value_) throw base::async::StateError("RelayInstanceIdService.cached read before getOrCreate()");
  return *value_;
}

base::async::Task<std::string> RelayInstanceIdService::getOrCreate() {
  if (value_) co_return *value_;
  if (auto stored = preferences_->getString(kPreferenceKey); stored && !stored->empty()) {
    value_ = *stored;
    co_return *value_;
  }
  // A creation under way is joined: two callers must not store two identifiers.
  if (auto running = creation_) co_return co_await running->done.future();
  co_return co_await create();
}

base::async::Task<std::string> RelayInstanceIdService::create() {
  auto creation = std::make_shared<Creation>();
  creation_ = creation;
  std::string id = ulvi::randomUuidV4();
  std::exception_ptr failure;
  try {
    co_await preferences_->setString(kPreferenceKey, id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (creation_ == creation) creation_.reset();
  if (failure) {
    creation->done.completeError(failure);
    std::rethrow_exception(failure);
  }
  value_ = id;
  creation->done.complete(id);
  co_return id;
}

}  // namespace tevra::services::support
