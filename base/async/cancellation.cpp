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

namespace detail {
void cancelState(const std::shared_ptr<CancellationState>& state) {
  if (state->cancelled) return;
  state->cancelled = true;
  // Callbacks may drop registrations (and so touch the map) while they run.
  std::vector<std::function<void()>> callbacks;
  for (auto& [id, fn] : state->callbacks) callbacks.push_back(std::move(fn));
  state->callbacks.clear();
  for (auto& fn : callbacks) fn();
}
}  // namespace detail

void CancellationSource::cancel() { detail::cancelState(state_); }

// The linked token holds both parents, so a chain of them (a time-out inside another) passes the first parent's
// cancellation on to the last.
CancellationToken anyOf(const CancellationToken& a, const CancellationToken& b) {
  if (!a.canBeCancelled()) return b;
  if (!b.canBeCancelled()) return a;
  auto state = std::make_shared<detail::CancellationState>();
  std::weak_ptr<detail::CancellationState> weak = state;
  for (const CancellationToken* parent : {&a, &b}) {
    // Held by the linked state: a parent's callback goes when the linked token is no longer held.
    auto registration = std::make_shared<CancellationRegistration>(parent->onCancel([weak] {
      if (auto s = weak.lock()) detail::cancelState(s);
    }));
    state->keep.push_back(std::move(registration));
    // And the parent itself: a parent that is a linked token too (a time-out's inside another's) may have no
    // other holder, and gone, it would no longer pass its own parents' cancellation on.
    state->keep.push_back(std::make_shared<CancellationToken>(*parent));
  }
  return CancellationToken(std::move(state));
}

namespace {
thread_local CancellationScope* innermostScope = nullptr;
}  // namespace

CancellationScope::CancellationScope(CancellationToken token) : token_(std::move(token)), outer_(innermostScope) {
  innermostScope = this;
}

CancellationScope::~CancellationScope() { innermostScope = outer_; }

CancellationToken CancellationScope::current() { return innermostScope ? innermostScope->token_ : CancellationToken(); }

}  // namespace base::async
