#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "base/async/errors.h"
#include "base/async/scheduler.h"

namespace base::async {

// Ends a Broadcast listener when destroyed or cancelled; nothing more reaches it, done included.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancelled_ = std::move(other.cancelled_);
    }
    return *this;
  }
  ~Subscription() { cancel(); }
  void cancel() {
    if (cancelled_) *cancelled_ = true;
    cancelled_.reset();
  }
  // Keeps listening for the life of the broadcast.
  void detach() { cancelled_.reset(); }
  bool active() const { return cancelled_ && !*cancelled_; }

 private:
  std::shared_ptr<bool> cancelled_;
};

// Many listeners, no replay. Events reach listeners on a later loop turn (after add()
// returns), in order; each listener hears the events added while it was subscribed. The events
// added before one turn are delivered together; a batch listener (listenBatches) hears each
// unbroken run of them in one call, so it can handle a burst as a whole.
template <class T>
class Broadcast {
 public:
  using OnData = std::function<void(const T&)>;
  // The values of one delivery's run of data events, in order; valid during the call only.
  using OnBatch = std::function<void(const std::vector<const T*>&)>;
  using OnError = std::function<void(std::exception_ptr)>;
  using OnDone = std::function<void()>;

  explicit Broadcast(Scheduler& s = Scheduler::current()) : state_(std::make_shared<State>(s)) {}
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;

  Subscription listen(OnData onData, OnError onError = {}, OnDone onDone = {}) {
    return subscribe(Listener{std::move(onData), {}, std::move(onError), std::move(onDone), {}});
  }
  // Like listen, but the data events of one delivery come in one call: each run of them up to an error,
  // the end or the delivery's last event. The run is heard where its first event stands among the other
  // listeners' events.
  Subscription listenBatches(OnBatch onBatch, OnError onError = {}, OnDone onDone = {}) {
    return subscribe(Listener{{}, std::move(onBatch), std::move(onError), std::move(onDone), {}});
  }

  void add(T value) { enqueue(Event{std::move(value)}); }
  void addError(std::exception_ptr e) { enqueue(Event{std::move(e)}); }
  // Idempotent; adding after close does nothing.
  void close() {
    if (state_->closed) return;
    enqueue(Event{Done{}});
    state_->closed = true;
  }
  bool isClosed() const { return state_->closed; }
  bool hasListeners() const {
    for (auto& l : state_->listeners)
      if (!*l->cancelled) return true;
    return false;
  }

 private:
  struct Done {};
  using Event = std::variant<T, std::exception_ptr, Done>;
  struct Listener {
    OnData onData;
    OnBatch onBatch;
    OnError onError;
    OnDone onDone;
    std::shared_ptr<bool> cancelled;
  };
  struct Pending {
    std::shared_ptr<Listener> listener;
    std::shared_ptr<const Event> event;
  };
  struct State {
    explicit State(Scheduler& s) : scheduler(s) {}
    Scheduler& scheduler;
    bool closed = false;
    std::vector<std::shared_ptr<Listener>> listeners;
    std::vector<Pending> queue;
    TimerHandle drain;
  };

  Subscription subscribe(Listener listener) {
    auto cancelled = std::make_shared<bool>(false);
    if (state_->closed) {
      *cancelled = true;
      return Subscription(cancelled);
    }
    listener.cancelled = cancelled;
    state_->listeners.push_back(std::make_shared<Listener>(std::move(listener)));
    return Subscription(cancelled);
  }

  void enqueue(Event e) {
    auto& s = *state_;
    if (s.closed) return;
    // Forget listeners that were cancelled.
    std::erase_if(s.listeners, [](const auto& l) { return *l->cancelled; });
    if (s.listeners.empty()) return;
    auto shared = std::make_shared<const Event>(std::move(e));
    for (auto& l : s.listeners) s.queue.push_back(Pending{l, shared});
    if (!s.drain.active()) {
      std::weak_ptr<State> weak = state_;
      s.drain = s.scheduler.post([weak] {
        if (auto st = weak.lock()) deliver(*st);
      });
    }
  }

  static void deliver(State& s) {
    auto batch = std::move(s.queue);
    s.queue.clear();
    // Data events already heard in a batch listener's run.
    std::vector<bool> taken(batch.size(), false);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (taken[i]) continue;
      auto& p = batch[i];
      if (*p.listener->cancelled) continue;
      const Event& ev = *p.event;
      // One failing listener must not keep the event from the others.
      try {
        if (ev.index() == 0 && p.listener->onBatch) {
          std::vector<const T*> run{&std::get<0>(ev)};
          for (std::size_t j = i + 1; j < batch.size(); ++j) {
            if (batch[j].listener != p.listener) continue;
            if (batch[j].event->index() != 0) break;
            run.push_back(&std::get<0>(*batch[j].event));
            taken[j] = true;
          }
          p.listener->onBatch(run);
        } else if (ev.index() == 0) {
          if (p.listener->onData) p.listener->onData(std::get<0>(ev));
        } else if (ev.index() == 1) {
          if (p.listener->onError) p.listener->onError(std::get<1>(ev));
        } else {
          *p.listener->cancelled = true;
          if (p.listener->onDone) p.listener->onDone();
        }
      } catch (...) {
        reportUnhandledError(std::current_exception());
      }
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace base::async
