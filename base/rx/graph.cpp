#include "base/rx/graph.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "base/async/errors.h"
#include "base/rx/spy.h"

namespace base::rx::detail {
namespace {

constexpr int kMaxReactionIterations = 100;

// The hot state: trivially destructible, so it needs no guard and stays valid until the
// thread is gone (atoms destroyed after the queues below still find it).
struct Hot {
  Derivation* tracking = nullptr;
  int inBatch = 0;
  std::uint64_t runId = 0;
  std::uint64_t reactionSeq = 0;
  std::uint32_t trackingDepth = 0;  // tracked runs under way, each with its scratch edge list
  bool runningReactions = false;
  bool spyOn = false;
  bool shutDown = false;  // the thread's queues are gone: schedule and queue nothing more
};
thread_local Hot hot;

struct Queues {
  std::vector<Atom*> pendingUnobservations;
  std::vector<std::shared_ptr<ReactionNode>> pendingReactions;
  std::vector<std::shared_ptr<ReactionNode>> running;
  Spy spy;
  std::unordered_map<ReactionNode*, std::shared_ptr<ReactionNode>> kept;

  ~Queues();
};
thread_local Queues queues;

void emitSpy(SpyEventKind kind, std::string_view name, std::exception_ptr error = nullptr) noexcept {
  if (hot.shutDown || !queues.spy) return;
  try {
    queues.spy(SpyEvent{kind, name, std::move(error)});
  } catch (...) {
    async::reportUnhandledError(std::current_exception());
  }
}

// The atoms' debug names, each held once with the number of atoms that bear it. Atoms are made on any thread,
// and some outlive the thread-local state (statics), so the table is shared, locked and never destroyed.
class Names {
 public:
  static const std::string* acquire(std::string name) {
    if (name.empty()) return nullptr;
    auto& t = table();
    const std::lock_guard lock(t.mutex);
    auto [it, inserted] = t.counts.try_emplace(std::move(name), 0);
    ++it->second;
    return &it->first;
  }
  static void release(const std::string* name) noexcept {
    if (!name) return;
    auto& t = table();
    const std::lock_guard lock(t.mutex);
    auto it = t.counts.find(*name);
    if (it != t.counts.end() && --it->second == 0) t.counts.erase(it);
  }

 private:
  struct Table {
    std::mutex mutex;
    std::unordered_map<std::string, std::size_t> counts;
  };
  static Table& table() {
    static Table* const t = new Table;
    return *t;
  }
};

}  // namespace

// The algorithms; a struct so that the node classes can befriend it.
struct Graph {
  // Every model holds atoms by the thousand: the observer list with its one in place is no larger than a vector.
  static_assert(sizeof(Atom::ObserverList) == sizeof(std::vector<Atom::Observer>));

  // The edge lists of the tracked runs under way, by nesting depth. Kept for the thread's life so that a run
  // allocates only when it reads more than any run at its depth did before.
  static std::vector<std::vector<Derivation::Edge>>& scratchLists() {
    thread_local std::vector<std::vector<Derivation::Edge>> lists;
    return lists;
  }
  static std::vector<Derivation::Edge>& scratchOf(const Derivation& d) { return scratchLists()[d.scratch_]; }

  static void queueForUnobservation(Atom& a) {
    if (a.pendingUnobservation_ || hot.shutDown) return;
    a.pendingUnobservation_ = true;
    // The queue only grows at its end and shrinks from it, so the slot stays right while the atom waits.
    a.pendingSlot_ = static_cast<std::uint32_t>(queues.pendingUnobservations.size());
    queues.pendingUnobservations.push_back(&a);
  }

  // Removes the link at atom.observers_[slot], keeping both index directions right.
  static void removeObserverAt(Atom& a, std::uint32_t slot) {
    auto& obs = a.observers_;
    const auto last = static_cast<std::uint32_t>(obs.size() - 1);
    if (slot != last) {
      obs[slot] = obs[last];
      obs[slot].derivation->observing_[obs[slot].edge].slot = slot;
    }
    obs.pop_back();
    if (obs.empty()) queueForUnobservation(a);
  }

  static void clearObserving(Derivation& d) {
    // Removing d's link from an atom moves another derivation's link, never one of d's.
    for (const auto& e : d.observing_) removeObserverAt(*e.atom, e.slot);
    // A suspended or disposed derivation keeps no capacity: most never run again.
    std::vector<Derivation::Edge>().swap(d.observing_);
    d.state_ = DepState::NotTracking;
  }

  static void changeDependenciesStateTo0(Derivation& d) {
    if (d.state_ == DepState::UpToDate) return;
    d.state_ = DepState::UpToDate;
    for (const auto& e : d.observing_) e.atom->lowestObserverState_ = DepState::UpToDate;
  }

  static void reportObserved(const Atom& atom) {
    Derivation* d = hot.tracking;
    if (d) {
      if (atom.lastAccessedBy_ != d->runId_) {
        atom.lastAccessedBy_ = d->runId_;
        scratchOf(*d).push_back(Derivation::Edge{const_cast<Atom*>(&atom), 0});
      }
    } else if (atom.isComputed_ && atom.observers_.empty() && hot.inBatch > 0) {
      // A computed read outside any derivation inside a batch stays cached until the batch ends.
      queueForUnobservation(const_cast<Atom&>(atom));
    }
  }

  // A dependency-free write: every observer is now STALE.
  static void propagateChanged(Atom& a) {
    if (a.lowestObserverState_ == DepState::Stale) return;
    a.lowestObserverState_ = DepState::Stale;
    for (std::size_t i = 0; i < a.observers_.size(); ++i) {
      Derivation* d = a.observers_[i].derivation;
      if (d->state_ == DepState::UpToDate) d->onBecomeStale();
      d->state_ = DepState::Stale;
    }
  }

  // A computed found that its value really changed: its possibly-stale observers are STALE.
  static void propagateChangeConfirmed(Atom& a) {
    if (a.lowestObserverState_ == DepState::Stale) return;
    a.lowestObserverState_ = DepState::Stale;
    for (const auto& o : a.observers_) {
      Derivation* d = o.derivation;
      if (d->state_ == DepState::PossiblyStale) {
        d->state_ = DepState::Stale;
      } else if (d->state_ == DepState::UpToDate) {
        // Started observing during this computation; it has seen the new value.
        a.lowestObserverState_ = DepState::UpToDate;
      }
    }
  }

  // A computed may have changed: its up-to-date observers become POSSIBLY_STALE.
  static void propagateMaybeChanged(Atom& a) {
    if (a.lowestObserverState_ != DepState::UpToDate) return;
    a.lowestObserverState_ = DepState::PossiblyStale;
    for (std::size_t i = 0; i < a.observers_.size(); ++i) {
      Derivation* d = a.observers_[i].derivation;
      if (d->state_ == DepState::UpToDate) {
        d->state_ = DepState::PossiblyStale;
        d->onBecomeStale();
      }
    }
  }

  // Brings an observed computed up to date (no read recorded, no rethrow).
  static void refresh(ComputedNode& c) {
    if (shouldCompute(c)) {
      if (c.trackAndCompute()) propagateChangeConfirmed(c);
    }
  }

  static bool shouldCompute(Derivation& d) {
    switch (d.state_) {
      case DepState::UpToDate:
        return false;
      case DepState::NotTracking:
      case DepState::Stale:
        return true;
      case DepState::PossiblyStale:
        break;
    }
    // Possibly stale: bring the computed dependencies up to date, in the order they were read;
    // the first one that really changed makes `d` STALE.
    for (std::size_t i = 0; i < d.observing_.size(); ++i) {
      Atom* a = d.observing_[i].atom;
      if (!a->isComputed_) continue;
      auto& c = static_cast<ComputedNode&>(*a);
      if (c.computing_) return true;  // a cycle; the run will report it
      refresh(c);
      if (d.state_ == DepState::Stale) return true;
    }
    changeDependenciesStateTo0(d);
    return false;
  }

  // Runs `fn` with `d` as the tracked derivation, then links `d` to what it read.
  static void trackDerivedFunction(Derivation& d, FnRef<void()> fn) {
    changeDependenciesStateTo0(d);
    auto& lists = scratchLists();
    d.scratch_ = hot.trackingDepth++;
    if (lists.size() <= d.scratch_) lists.emplace_back();
    lists[d.scratch_].clear();
    d.runId_ = ++hot.runId;
    d.prevTracking_ = hot.tracking;
    hot.tracking = &d;
    try {
      fn();
    } catch (...) {
      hot.tracking = d.prevTracking_;
      d.prevTracking_ = nullptr;
      bindDependencies(d);
      throw;
    }
    hot.tracking = d.prevTracking_;
    d.prevTracking_ = nullptr;
    bindDependencies(d);
  }

  // Diffs the new dependencies against the old ones in O(old + new) with per-atom marks:
  // 1 = read in this run, 2 = read in this run and already linked.
  static void bindDependencies(Derivation& d) {
    // The run's scratch list is free again once it is copied; the derivation's staleness below may start
    // other runs, which then take it.
    auto& fresh = scratchOf(d);
    --hot.trackingDepth;
    DepState lowestNew = DepState::UpToDate;

    // Fast path, the usual case: the same dependencies in the same order as last time.
    if (fresh.size() == d.observing_.size() &&
        std::equal(fresh.begin(), fresh.end(), d.observing_.begin(),
                   [](const Derivation::Edge& a, const Derivation::Edge& b) { return a.atom == b.atom; })) {
      for (const auto& e : d.observing_) {
        if (!e.atom->isComputed_) continue;
        const DepState s = static_cast<ComputedNode*>(e.atom)->state_;
        if (s > lowestNew) lowestNew = s;
      }
      fresh.clear();
      if (lowestNew != DepState::UpToDate) {
        d.state_ = lowestNew;
        d.onBecomeStale();
      }
      return;
    }

    std::size_t j = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      Atom* a = fresh[i].atom;
      if (a->diffValue_ != 0) continue;  // read twice (a nested derivation reset lastAccessedBy_)
      a->diffValue_ = 1;
      fresh[j++] = fresh[i];
      if (a->isComputed_) {
        const DepState s = static_cast<ComputedNode*>(a)->state_;
        if (s > lowestNew) lowestNew = s;
      }
    }
    fresh.resize(j);

    for (const auto& e : d.observing_) {
      Atom* a = e.atom;
      if (a->diffValue_ == 0) {
        removeObserverAt(*a, e.slot);
      } else {
        a->diffValue_ = 2;
        a->keptSlot_ = e.slot;
      }
    }

    for (std::size_t i = 0; i < fresh.size(); ++i) {
      Atom* a = fresh[i].atom;
      const auto edge = static_cast<std::uint32_t>(i);
      if (a->diffValue_ == 1) {
        fresh[i].slot = static_cast<std::uint32_t>(a->observers_.size());
        a->observers_.push_back(Atom::Observer{&d, edge});
        if (a->lowestObserverState_ > d.state_) a->lowestObserverState_ = d.state_;
      } else {
        fresh[i].slot = a->keptSlot_;
        a->observers_[a->keptSlot_].edge = edge;
      }
      a->diffValue_ = 0;
    }

    // Exactly the edges read: the scratch list's spare room stays with the thread.
    if (d.observing_.capacity() >= fresh.size() && d.observing_.capacity() <= 2 * fresh.size()) {
      d.observing_.assign(fresh.begin(), fresh.end());
    } else {
      std::vector<Derivation::Edge>(fresh.begin(), fresh.end()).swap(d.observing_);
    }
    fresh.clear();

    if (lowestNew != DepState::UpToDate) {
      // A computed we read went stale while we were running: run again.
      d.state_ = lowestNew;
      d.onBecomeStale();
    }
  }

  static void detachObservers(Atom& a) {
    for (const auto& o : a.observers_) {
      auto& edges = o.derivation->observing_;
      const auto last = static_cast<std::uint32_t>(edges.size() - 1);
      if (o.edge != last) {
        edges[o.edge] = edges[last];
        edges[o.edge].atom->observers_[edges[o.edge].slot].edge = o.edge;
      }
      edges.pop_back();
    }
    a.observers_.clear();
  }

  static void abandonPending(Atom& a) { a.pendingUnobservation_ = false; }

  static void dropPending(Atom& a) {
    if (hot.shutDown) return;
    auto& list = queues.pendingUnobservations;
    if (a.pendingSlot_ < list.size() && list[a.pendingSlot_] == &a) list[a.pendingSlot_] = nullptr;
  }

  // Every run under way forgets the atom, also one that an untracked stretch hides from hot.tracking.
  static void dropFromTracking(Atom& a) {
    auto& lists = scratchLists();
    for (std::uint32_t i = 0; i < hot.trackingDepth; ++i) {
      auto& v = lists[i];
      v.erase(std::remove_if(v.begin(), v.end(), [&](const Derivation::Edge& e) { return e.atom == &a; }), v.end());
    }
  }

  static void processUnobservations() {
    if (hot.shutDown) return;
    auto& list = queues.pendingUnobservations;
    while (!list.empty()) {
      Atom* a = list.back();
      list.pop_back();
      if (!a) continue;
      a->pendingUnobservation_ = false;
      if (a->observers_.empty()) a->onBecomeUnobserved();  // may destroy `a`
    }
  }

  static void runReaction(ReactionNode& r) {
    r.scheduled_ = false;
    if (r.disposed_) return;
    startBatch();
    if (shouldCompute(r)) {
      if (hot.spyOn) emitSpy(SpyEventKind::ReactionRun, r.name_);
      try {
        r.onInvalidate();
      } catch (...) {
        reportReactionError(r.name_, std::current_exception());
      }
    }
    endBatch();
  }

  static void runReactions() noexcept {
    if (hot.inBatch > 0 || hot.runningReactions || hot.shutDown) return;
    auto& pending = queues.pendingReactions;
    if (pending.empty()) return;
    hot.runningReactions = true;
    auto& running = queues.running;
    int iterations = 0;
    try {
      while (!pending.empty()) {
        if (++iterations > kMaxReactionIterations) {
          const std::string name = pending.front()->name_;
          for (auto& r : pending) r->scheduled_ = false;
          pending.clear();
          reportReactionError(
              name, std::make_exception_ptr(std::runtime_error(
                        "rx: reactions did not settle after 100 rounds; probably a cycle (reaction '" + name + "')")));
          break;
        }
        running.swap(pending);
        // Creation order, so that a batch always runs its reactions in the same order.
        if (running.size() > 1) {
          std::sort(running.begin(), running.end(), [](const auto& a, const auto& b) { return a->seq_ < b->seq_; });
        }
        for (auto& r : running) runReaction(*r);
        running.clear();
      }
    } catch (...) {
      running.clear();
      async::reportUnhandledError(std::current_exception());
    }
    hot.runningReactions = false;
  }

  static void runTimer(ReactionNode& r) {
    auto keep = r.shared_from_this();
    if (r.disposed_) return;
    startBatch();
    if (hot.spyOn) emitSpy(SpyEventKind::ReactionRun, r.name_);
    try {
      r.onTimer();
    } catch (...) {
      reportReactionError(r.name_, std::current_exception());
    }
    endBatch();
  }
};

namespace {

Queues::~Queues() {
  // Reactions kept alive forever die with their thread; nothing may queue after this.
  kept.clear();
  pendingReactions.clear();
  running.clear();
  for (Atom* a : pendingUnobservations) {
    if (a) Graph::abandonPending(*a);
  }
  pendingUnobservations.clear();
  hot.shutDown = true;
  spy = nullptr;
  hot.spyOn = false;
}

}  // namespace

// ---- batches and tracking ----

void startBatch() noexcept { ++hot.inBatch; }

void endBatch() noexcept {
  if (--hot.inBatch == 0) {
    Graph::runReactions();
    try {
      Graph::processUnobservations();
    } catch (...) {
      async::reportUnhandledError(std::current_exception());
    }
  }
}

bool inBatch() noexcept { return hot.inBatch > 0; }
bool isTracking() noexcept { return hot.tracking != nullptr; }

Derivation* exchangeTracking(Derivation* d) noexcept { return std::exchange(hot.tracking, d); }

// ---- atoms ----

Atom::Atom(std::string name) : name_(Names::acquire(std::move(name))) {}

Atom::~Atom() {
  if (!observers_.empty()) Graph::detachObservers(*this);
  if (pendingUnobservation_) Graph::dropPending(*this);
  if (lastAccessedBy_ != 0 && hot.trackingDepth > 0) Graph::dropFromTracking(*this);
  Names::release(name_);
}

const std::string& Atom::name() const noexcept {
  static const std::string unnamed;
  return name_ ? *name_ : unnamed;
}

void Atom::setName(std::string name) {
  const std::string* next = Names::acquire(std::move(name));
  Names::release(name_);
  name_ = next;
}

void Atom::reportObserved() const { Graph::reportObserved(*this); }

void Atom::reportChanged() {
  if (hot.spyOn && !silent_) emitSpy(SpyEventKind::Changed, name());
  if (observers_.empty()) return;  // nobody to tell
  startBatch();
  Graph::propagateChanged(*this);
  endBatch();
}

// ---- derivations ----

Derivation::~Derivation() {
  if (!observing_.empty()) Graph::clearObserving(*this);
}

// ---- computed values ----

bool ComputedNode::read() {
  if (computing_) throw std::logic_error("rx: cycle detected in computed '" + name() + "'");
  if (hot.inBatch == 0 && observers_.empty()) {
    // Unobserved outside a batch: compute afresh and keep no dependencies. The batch lets
    // computed values read by the derivation be cached while it runs.
    startBatch();
    computing_ = true;
    const bool changed = evaluate(true);
    computing_ = false;
    endBatch();
    if (changed && hot.spyOn) emitSpy(SpyEventKind::ComputedChanged, name());
    return false;
  }
  startBatch();
  Graph::reportObserved(*this);
  Graph::refresh(*this);
  endBatch();
  return true;
}

bool ComputedNode::trackAndCompute() {
  const bool wasSuspended = state_ == DepState::NotTracking;
  bool changed = false;
  computing_ = true;
  Graph::trackDerivedFunction(*this, [&] { changed = evaluate(wasSuspended); });
  computing_ = false;
  if (changed && hot.spyOn) emitSpy(SpyEventKind::ComputedChanged, name());
  return changed;
}

void ComputedNode::onBecomeStale() { Graph::propagateMaybeChanged(*this); }

void ComputedNode::onBecomeUnobserved() {
  // Suspend: forget dependencies and value; the next read computes afresh.
  Graph::clearObserving(*this);
  error_ = nullptr;
  discardValue();
}

// ---- reactions ----

ReactionNode::ReactionNode(std::string name) : name_(std::move(name)), seq_(++hot.reactionSeq) {}

ReactionNode::~ReactionNode() = default;

void ReactionNode::schedule() {
  if (scheduled_ || disposed_ || hot.shutDown) return;
  scheduled_ = true;
  queues.pendingReactions.push_back(shared_from_this());
  Graph::runReactions();
}

void ReactionNode::dispose() {
  if (disposed_) return;
  disposed_ = true;
  timer_.cancel();
  if (!running_) {
    startBatch();
    Graph::clearObserving(*this);
    endBatch();
  }
  if (!hot.shutDown) {
    auto it = queues.kept.find(this);
    if (it != queues.kept.end()) {
      auto keep = std::move(it->second);  // may be the last owner: `this` dies with it
      queues.kept.erase(it);
    }
  }
}

void ReactionNode::keepAlive(std::shared_ptr<ReactionNode> node) {
  if (!node || node->disposed_ || hot.shutDown) return;
  auto* key = node.get();
  queues.kept.emplace(key, std::move(node));
}

void ReactionNode::track(FnRef<void()> fn) {
  struct Guard {
    ReactionNode& r;
    explicit Guard(ReactionNode& node) : r(node) {
      startBatch();
      r.running_ = true;
    }
    ~Guard() {
      r.running_ = false;
      if (r.disposed_) Graph::clearObserving(r);
      endBatch();
    }
  } guard(*this);
  Graph::trackDerivedFunction(*this, fn);
}

void ReactionNode::startTimer(async::Scheduler& scheduler, async::Millis delay) {
  timer_ = scheduler.after(delay, [this] { Graph::runTimer(*this); });
}

// ---- errors and spy ----

void reportReactionError(std::string_view name, std::exception_ptr error) noexcept {
  if (hot.spyOn) emitSpy(SpyEventKind::ReactionError, name, error);
  async::reportUnhandledError(std::move(error));
}

bool spyEnabled() noexcept { return hot.spyOn; }
void spyActionStart(std::string_view name) noexcept { emitSpy(SpyEventKind::ActionStart, name); }
void spyActionEnd(std::string_view name) noexcept { emitSpy(SpyEventKind::ActionEnd, name); }

}  // namespace base::rx::detail

namespace base::rx {

Spy setSpy(Spy spy) {
  using detail::hot;
  using detail::queues;
  if (hot.shutDown) return {};
  auto previous = std::move(queues.spy);
  queues.spy = std::move(spy);
  hot.spyOn = static_cast<bool>(queues.spy);
  return previous;
}

}  // namespace base::rx
