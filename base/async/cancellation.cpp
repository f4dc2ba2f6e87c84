#include "base/async/cancellation.h"

#include <vector>

#include "base/async/errors.h"

namespace base::async {

void CancellationToken::throwIfCancelled() const {
  if (isCancelled()) throw CancelledError();
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> fn) const {
  if (!state_) return {};
  if (state_->cancelled) {
    fn();
    return {};
  }
  const auto id = state_->nextId++;
  state_->callbacks.emplace(id, std::move(fn));
  return CancellationRegistration(state_, id);
}

void CancellationSource::cancel() {
  if (state_->cancelled) return;
  state_->cancelled = true;
  // Callbacks may drop registrations (and so touch the map) while they run.
  std::vector<std::function<void()>> callbacks;
  for (auto& [id, fn] : state_->callbacks) callbacks.push_back(std::move(fn));
  state_->callbacks.clear();
  for (auto& fn : callbacks) fn();
}

}  // namespace base::async
