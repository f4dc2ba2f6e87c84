#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace base::async {

namespace detail {
struct CancellationState {
  bool cancelled = false;
  std::uint64_t nextId = 0;
  std::map<std::uint64_t, std::function<void()>> callbacks;
  // What must live as long as this state: the registrations of a linked token on its parents.
  std::vector<std::shared_ptr<void>> keep;
};
// Marks the state cancelled and runs its callbacks once, in registration order.
void cancelState(const std::shared_ptr<CancellationState>& state);
}  // namespace detail

// Removes its callback from the token when destroyed.
class [[nodiscard]] CancellationRegistration {
 public:
  CancellationRegistration() = default;
  CancellationRegistration(std::weak_ptr<detail::CancellationState> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}
  CancellationRegistration(CancellationRegistration&& other) noexcept { *this = std::move(other); }
  CancellationRegistration& operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
      id_ = other.id_;
      other.state_.reset();
    }
    return *this;
  }
  CancellationRegistration(const CancellationRegistration&) = delete;
  CancellationRegistration& operator=(const CancellationRegistration&) = delete;
  ~CancellationRegistration() { reset(); }

  void reset() {
    if (auto s = state_.lock()) s->callbacks.erase(id_);
    state_.reset();
  }

 private:
  std::weak_ptr<detail::CancellationState> state_;
  std::uint64_t id_ = 0;
};

// The read side: awaitables look at it and register what to do on cancellation.
// A default-constructed token is never cancelled.
class CancellationToken {
 public:
  CancellationToken() = default;
  explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) {}

  bool isCancelled() const { return state_ && state_->cancelled; }
  bool canBeCancelled() const { return state_ != nullptr; }
  // Throws CancelledError when cancelled.
  void throwIfCancelled() const;

  // Runs `fn` on cancel (at once if already cancelled); the registration undoes it.
  CancellationRegistration onCancel(std::function<void()> fn) const;

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

// A token cancelled as soon as `a` or `b` is (a request's own token and a time-out's, say).
CancellationToken anyOf(const CancellationToken& a, const CancellationToken& b);

// The ambient token of a scope: code that cannot take a token by argument (an operation whose HTTP call
// is built several layers down) reads current() in the synchronous start of what it begins. Tasks run
// eagerly to their first suspension, so whatever a task begins before it first waits sees the scope it
// was called in. One per thread; scopes nest.
class CancellationScope {
 public:
  explicit CancellationScope(CancellationToken token);
  ~CancellationScope();
  CancellationScope(const CancellationScope&) = delete;
  CancellationScope& operator=(const CancellationScope&) = delete;

  // The innermost scope's token; a token that is never cancelled outside every scope.
  static CancellationToken current();

 private:
  CancellationToken token_;
  CancellationScope* outer_;
};

// The write side.
class CancellationSource {
 public:
  CancellationSource() : state_(std::make_shared<detail::CancellationState>()) {}

  CancellationToken token() const { return CancellationToken(state_); }
  bool isCancelled() const { return state_->cancelled; }
  // Idempotent; callbacks run once, in registration order.
  void cancel();

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace base::async
