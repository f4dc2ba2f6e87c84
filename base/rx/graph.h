#pragma once

// The dependency graph under every cell, computed value and reaction (MobX's algorithm):
// atoms (things that can be read) and derivations (things that read), linked both ways.
// A write marks direct observers STALE and their dependents POSSIBLY_STALE; a derivation
// that is possibly stale first brings its computed dependencies up to date and only runs
// when one of them really changed. That keeps diamonds glitch-free and lets a computed
// that produces an equal value stop the propagation.
//
// Everything here runs on the loop thread; the tracking context and the queues are
// thread_local, so a worker thread that builds plain data never touches the loop's graph.
// Templates (Observable<T>, Computed<T>, the collections, reactions) sit on top in their own
// headers; the algorithms live in graph.cpp.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"

namespace base::rx::detail {

struct Graph;
class Derivation;

// A non-owning reference to a callable, for calls that must not allocate.
template <class Sig>
class FnRef;

template <class R, class... A>
class FnRef<R(A...)> {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FnRef>>>
  FnRef(F&& f) noexcept  // NOLINT(google-explicit-constructor): used like a function parameter
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))), call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// Where a derivation stands with respect to its dependencies (ordered: higher is staler).
enum class DepState : std::int8_t {
  NotTracking = -1,  // not observing anything (never run, suspended or disposed)
  UpToDate = 0,
  PossiblyStale = 1,  // a computed dependency may have changed
  Stale = 2,          // a dependency changed
};

// Something that can be read inside a derivation: a cell, a collection, a computed value.
class Atom {
 public:
  explicit Atom(std::string name = {});
  virtual ~Atom();
  Atom(const Atom&) = delete;
  Atom& operator=(const Atom&) = delete;

  // Records a read: the derivation being tracked, if any, will depend on this atom.
  void reportObserved() const;
  // Tells the observers that the value changed. Inside a batch their reactions wait for its end.
  void reportChanged();

  bool observed() const noexcept { return !observers_.empty(); }
  std::size_t observerCount() const noexcept { return observers_.size(); }
  const std::string& name() const noexcept;
  void setName(std::string name);
  // A silent atom reports no change to the spy (internal atoms of collections).
  void setSilent(bool silent) noexcept { silent_ = silent; }

 protected:
  // Called at the end of the batch in which the last observer went away.
  virtual void onBecomeUnobserved() {}

 private:
  friend struct Graph;
  friend class ComputedNode;
  struct Observer {
    Derivation* derivation;
    std::uint32_t edge;  // index of the link in derivation->observing_
  };
  // The observers, the first held in place: most atoms (a list's 100,000 alerts) have one observer at most, and a
  // heap block each made a view bound to 100,000 alerts cost its turn some 3 ms. As large as a std::vector.
  class ObserverList {
   public:
    ObserverList() noexcept : one_{} {}
    ~ObserverList() { release(); }
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }
    Observer& operator[](std::size_t i) noexcept { return data()[i]; }
    const Observer& operator[](std::size_t i) const noexcept { return data()[i]; }
    const Observer* begin() const noexcept { return data(); }
    const Observer* end() const noexcept { return data() + size_; }
    void push_back(const Observer& o) {
      if (size_ == capacity_) grow();
      data()[size_++] = o;
    }
    void pop_back() noexcept { --size_; }
    void clear() noexcept {
      release();
      size_ = 0;
    }

   private:
    Observer* data() noexcept { return capacity_ > 1 ? heap_ : &one_; }
    const Observer* data() const noexcept { return capacity_ > 1 ? heap_ : &one_; }
    void grow() {
      const std::uint32_t capacity = capacity_ * 2;
      auto* bigger = new Observer[capacity];
      std::copy(data(), data() + size_, bigger);
      release();
      heap_ = bigger;
      capacity_ = capacity;
    }
    void release() noexcept {
      if (capacity_ > 1) delete[] heap_;
      capacity_ = 1;
    }

    union {
      Observer one_;
      Observer* heap_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
  };

  ObserverList observers_;
  mutable std::uint64_t lastAccessedBy_ = 0;  // run id of the last derivation that recorded this atom
  // The debug name, held once for every atom of that name (a model's cells repeat theirs in every instance);
  // null when unnamed.
  const std::string* name_ = nullptr;
  DepState lowestObserverState_ = DepState::UpToDate;
  std::uint8_t diffValue_ = 0;  // scratch for bindDependencies
  bool pendingUnobservation_ = false;
  bool silent_ = false;

 protected:
  bool isComputed_ = false;

 private:
  std::uint32_t keptSlot_ = 0;  // scratch for bindDependencies
  // Where the atom waits in the unobservation queue while pendingUnobservation_: a list of 100,000 alerts
  // dropped in one batch forgets them each in O(1), not by a scan of the queue.
  std::uint32_t pendingSlot_ = 0;
};

// Something that reads atoms and is told when they change: a computed value or a reaction.
class Derivation {
 public:
  Derivation() = default;
  virtual ~Derivation();
  Derivation(const Derivation&) = delete;
  Derivation& operator=(const Derivation&) = delete;

  DepState dependenciesState() const noexcept { return state_; }
  std::size_t dependencyCount() const noexcept { return observing_.size(); }

 protected:
  // A dependency changed (or may have): a computed tells its own observers, a reaction schedules itself.
  virtual void onBecomeStale() = 0;

 private:
  friend struct Graph;
  friend class ComputedNode;
  struct Edge {
    Atom* atom;
    std::uint32_t slot;  // index of the link in atom->observers_
  };

  std::vector<Edge> observing_;
  std::uint64_t runId_ = 0;
  Derivation* prevTracking_ = nullptr;
  // While a run is tracked, the thread's edge list that collects its reads (one per nesting depth, shared by
  // every derivation: a derivation keeps no second list between runs).
  std::uint32_t scratch_ = 0;
  DepState state_ = DepState::NotTracking;
};

// The untyped part of Computed<T>: caching, tracking and suspension. The value lives in the subclass.
class ComputedNode : public Atom, public Derivation {
 public:
  explicit ComputedNode(std::string name) : Atom(std::move(name)) { isComputed_ = true; }
  ~ComputedNode() override = default;

  // Brings the value up to date and records the read. Afterwards the subclass's value, or
  // error(), is current. False when nothing holds the node (an unobserved read outside a batch): the reader
  // then takes the value and the node keeps none. Throws std::logic_error when the computed reads itself.
  bool read();
  const std::exception_ptr& error() const noexcept { return error_; }

 protected:
  // Runs the derivation and stores its value or error; true when that changed anything
  // (always when `force`, and whenever an error is involved).
  virtual bool evaluate(bool force) noexcept = 0;
  // Drops the cached value (the computed is no longer observed).
  virtual void discardValue() noexcept = 0;

  std::exception_ptr error_;

 private:
  friend struct Graph;
  void onBecomeStale() final;
  void onBecomeUnobserved() final;
  bool trackAndCompute();

  bool computing_ = false;
};

// The untyped part of every reaction (reaction, autorun, when). Owned by shared_ptr: the
// Disposer, the queue of pending reactions and the keep-alive registry share it.
class ReactionNode : public Derivation, public std::enable_shared_from_this<ReactionNode> {
 public:
  explicit ReactionNode(std::string name);
  ~ReactionNode() override;

  // Queues a run (the first one, or after an invalidation); runs at once outside a batch.
  void schedule();
  // Stops the reaction for good: no more runs, no more dependencies, pending timer cancelled.
  void dispose();
  bool disposed() const noexcept { return disposed_; }
  const std::string& name() const noexcept { return name_; }
  std::uint64_t sequence() const noexcept { return seq_; }

  // Gives the node to the loop: it lives until disposed (a `when` disposes itself).
  static void keepAlive(std::shared_ptr<ReactionNode> node);

 protected:
  // The reaction's dependencies changed (or this is the first run): re-track and act.
  virtual void onInvalidate() = 0;
  // A timer started by startTimer fired.
  virtual void onTimer() {}

  // Runs `fn` tracked: the atoms it reads become this reaction's dependencies.
  void track(FnRef<void()> fn);
  void startTimer(async::Scheduler& scheduler, async::Millis delay);
  bool timerPending() const { return timer_.active(); }

 private:
  friend struct Graph;
  void onBecomeStale() final { schedule(); }

  std::string name_;
  std::uint64_t seq_;
  async::TimerHandle timer_;
  bool scheduled_ = false;
  bool disposed_ = false;
  bool running_ = false;
};

// Batches: reactions wait until the outermost one ends.
void startBatch() noexcept;
void endBatch() noexcept;
bool inBatch() noexcept;
// True while a derivation is being tracked (a read would record a dependency).
bool isTracking() noexcept;
// Swaps the tracked derivation (nullptr: untracked); returns the previous one.
Derivation* exchangeTracking(Derivation* d) noexcept;

// Logs an exception of a reaction or an effect through the process's unhandled-error sink.
void reportReactionError(std::string_view name, std::exception_ptr error) noexcept;

// Spy hooks (cheap when no spy is installed).
bool spyEnabled() noexcept;
void spyActionStart(std::string_view name) noexcept;
void spyActionEnd(std::string_view name) noexcept;

// An action: a batch whose reads are untracked, reported to the spy.
class ActionScope {
 public:
  explicit ActionScope(std::string_view name) noexcept : name_(name), previous_(exchangeTracking(nullptr)) {
    if (spyEnabled()) spyActionStart(name_);
    startBatch();
  }
  ~ActionScope() {
    endBatch();
    exchangeTracking(previous_);
    if (spyEnabled()) spyActionEnd(name_);
  }
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

 private:
  std::string_view name_;
  Derivation* previous_;
};

class UntrackedScope {
 public:
  UntrackedScope() noexcept : previous_(exchangeTracking(nullptr)) {}
  ~UntrackedScope() { exchangeTracking(previous_); }
  UntrackedScope(const UntrackedScope&) = delete;
  UntrackedScope& operator=(const UntrackedScope&) = delete;

 private:
  Derivation* previous_;
};

// operator== when T has one; otherwise values never compare equal (every write notifies).
template <class T>
bool equalValues(const T& a, const T& b) {
  if constexpr (std::equality_comparable<T>) {
    return static_cast<bool>(a == b);
  } else {
    return false;
  }
}

}  // namespace base::rx::detail
